/*
 * Finds the desktop's IPv4 address that the phone should reach. A UDP socket is connected towards
 * a documentation address, which makes the system choose a route and a source address, and
 * getsockname reads that address back. The address is kept only if is_private_ipv4 accepts it.
 * Errors arrive in index 1 of the variant, as the system's strerror text or kNoPrivateNetworkText.
 */
#include "transfer/local_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "transfer/unique_fd.h"

namespace vesk::transfer {

bool is_private_ipv4(std::string_view dotted) {
  in_addr addr{};
  const std::string text(dotted);
  // inet_pton answers 1 only for a well-formed dotted quad, so anything else is simply not
  // private.
  if (::inet_pton(AF_INET, text.c_str(), &addr) != 1) return false;
  const uint32_t ip = ntohl(addr.s_addr);
  const unsigned a = ip >> 24;
  const unsigned b = (ip >> 16) & 0xFF;
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

std::variant<std::string, std::string> find_private_address() {
  using Result = std::variant<std::string, std::string>;
  // Both alternatives are std::string, so the index must be named explicitly: 1 for an error, 0
  // for an address.
  auto failure = [](std::string text) { return Result(std::in_place_index<1>, std::move(text)); };
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return failure(std::strerror(errno));
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    return failure(std::strerror(errno));
  }
  // Connecting a UDP socket only picks a route and a source address; nothing is sent.
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(9);
  ::inet_pton(AF_INET, "192.0.2.1", &remote.sin_addr);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    return failure(std::strerror(errno));
  }
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    return failure(std::strerror(errno));
  }
  if (local.ss_family != AF_INET) return failure(kNoPrivateNetworkText);
  char text[INET_ADDRSTRLEN] = {};
  const auto* v4 = reinterpret_cast<const sockaddr_in*>(&local);
  if (!::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) return failure(std::strerror(errno));
  if (!is_private_ipv4(text)) return failure(kNoPrivateNetworkText);
  return Result(std::in_place_index<0>, std::string(text));
}

}  // namespace vesk::transfer
