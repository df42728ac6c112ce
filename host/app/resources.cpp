/*
 * Serves the embedded interface files, which are stored Brotli-compressed and decompressed again
 * on every lookup. It maps a request path to its file, derives a content type from the extension,
 * and builds the Content-Security-Policy text sent with HTML documents.
 */
#include "app/resources.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "app/resource_table.h"

namespace vesk::app {
namespace {

// Cuts at the first '?' or '#': "/a.css?v=1#x" gives "/a.css".
std::string_view strip_query(std::string_view path) {
  const size_t cut = path.find_first_of("?#");
  return cut == std::string_view::npos ? path : path.substr(0, cut);
}

std::optional<std::string> decompress(const EmbeddedResource& res) {
  // The buffer is sized from the recorded size, and anything but an exact fill is rejected, so
  // truncated or corrupt data gives nullopt.
  std::string out(res.original_size, '\0');
  size_t out_size = out.size();
  if (BrotliDecoderDecompress(res.brotli_size, res.brotli_data, &out_size,
                              reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != res.original_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
  }};
  const size_t dot = path.rfind('.');
  // Only a dot after the last slash starts an extension: "/v1.2/readme" has none and falls back to
  // octet-stream.
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    std::string ext(path.substr(dot));
    // Matching ignores case: ".PNG" gives image/png.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [suffix, type] : kTypes) {
      if (ext == suffix) return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::optional<Resource> find_resource(std::string_view request_path) {
  std::string_view path = strip_query(request_path);
  // An empty path or the root serves index.html.
  if (path.empty() || path == "/") path = "/index.html";
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const EmbeddedResource& res = kEmbeddedResources[i];
    // Linear scan with exact matching; the first entry with this path is used.
    if (path != res.path) continue;
    auto body = decompress(res);
    // A body that fails to decompress is answered like an unknown path.
    if (!body) return std::nullopt;
    const std::string type = content_type_for(path);
    // Any type starting with text/html marks a document, which gets the policy header.
    return Resource{std::move(*body), type, type.rfind("text/html", 0) == 0};
  }
  return std::nullopt;
}

std::string content_policy(std::string_view channel_origin) {
  std::string connect = "'self' ipc:";
  // With an empty origin, connect-src is just 'self' and ipc:.
  if (!channel_origin.empty()) {
    connect += " ";
    connect += channel_origin;
  }
  return "default-src 'self'; "
         "script-src 'self'; "
         "script-src-attr 'none'; "
         "style-src 'self' 'unsafe-inline'; "
         "style-src-attr 'unsafe-inline'; "
         "font-src 'self' data:; "
         "img-src 'self' data: blob: https:; "
         "media-src 'self' data: blob:; "
         "connect-src " + connect + "; "
         "object-src 'none'; "
         "base-uri 'none'; "
         "form-action 'none'; "
         "frame-src 'none'";
}

size_t resource_count() { return kEmbeddedResourceCount; }

}  // namespace vesk::app
