"use strict";
// A worker of the interface's own origin, as the backup reader is: it answers the number it gets, doubled.
self.onmessage = (event) => self.postMessage(Number(event.data) * 2);
