// Task names reach the desktop notification service as text, never as its body markup.
#include "platform/linux/notification_text.h"

#include <gtest/gtest.h>

namespace {

using vesk::platform::escape_notification_markup;
using vesk::platform::notification_text;

TEST(NotificationText, MarkupCharactersAreSentAsEntities) {
  const struct {
    const char* text;
    const char* sent;
  } cases[] = {
      {"", ""},
      {"Water the plants", "Water the plants"},
      {"<a href=\"file:///etc/passwd\">x</a> Tom & Jerry <i",
       "&lt;a href=\"file:///etc/passwd\"&gt;x&lt;/a&gt; Tom &amp; Jerry &lt;i"},
      {"<img src=\"/home/u/a.png\"/>", "&lt;img src=\"/home/u/a.png\"/&gt;"},
      // An entity typed by the user stays what they typed.
      {"&amp; &lt;", "&amp;amp; &amp;lt;"},
      {"Café às 10:00 — «ok» 🌍", "Café às 10:00 — «ok» 🌍"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_notification_markup(c.text), c.sent) << c.text;
}

TEST(NotificationText, AServiceThatShowsPlainTextGetsTheTextAsItIs) {
  EXPECT_EQ(notification_text("Tom & Jerry <i", false), "Tom & Jerry <i");
  EXPECT_EQ(notification_text("Tom & Jerry <i", true), "Tom &amp; Jerry &lt;i");
}

}  // namespace
