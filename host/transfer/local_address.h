// Which address the phone should reach: the desktop's address on the interface that carries
// outgoing traffic, accepted only when it is a private IPv4 address.
#pragma once
#include <string>
#include <string_view>
#include <variant>

namespace vesk::transfer {

inline constexpr const char* kNoPrivateNetworkText = "Connect the PC to a private Wi-Fi network";

// 10.x.x.x, 172.16-31.x.x or 192.168.x.x in dotted decimal.
bool is_private_ipv4(std::string_view dotted);

// Connects (never sends on) a UDP socket towards a reserved documentation address and reads the
// local address the system chose. The error is the system's text or kNoPrivateNetworkText.
std::variant<std::string, std::string> find_private_address();

}  // namespace vesk::transfer
