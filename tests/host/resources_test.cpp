// The embedded interface: lookup, version queries, content types and the content policy.
#include <gtest/gtest.h>

#include "app/resources.h"

using vesk::app::content_policy;
using vesk::app::content_type_for;
using vesk::app::find_resource;

// Everything from "?" onward is ignored for lookup, so both paths give the same body, and the
// content type still comes from ".css".
TEST(Resources, VersionQueriesLoadTheSameFile) {
  const auto plain = find_resource("/styles/base.css");
  const auto versioned = find_resource("/styles/base.css?v=1.0.1");
  ASSERT_TRUE(plain);
  ASSERT_TRUE(versioned);
  EXPECT_EQ(plain->body, versioned->body);
  EXPECT_EQ(versioned->content_type, "text/css; charset=utf-8");
  EXPECT_FALSE(versioned->is_document);
}

// The root, "/index.html" and "/index.html" with a query all resolve to the one document page.
TEST(Resources, TheRootIsTheDocument) {
  for (const char* path : {"/", "/index.html", "/index.html?x=1"}) {
    const auto doc = find_resource(path);
    ASSERT_TRUE(doc) << path;
    EXPECT_TRUE(doc->is_document);
    EXPECT_NE(doc->body.find("<title>Vesk</title>"), std::string::npos);
  }
}

TEST(Resources, UnknownPathsAreNotFound) {
  // Lookup is exact: no directory entries, no "..", and no near-miss extension such as ".htm".
  for (const char* path : {"/nope.js", "/modules/", "/../CMakeLists.txt", "/index.htm"}) {
    EXPECT_FALSE(find_resource(path)) << path;
  }
}

TEST(Resources, ContentTypeFollowsTheExtension) {
  // The extension is matched without regard to case, as ".JS" shows.
  EXPECT_EQ(content_type_for("/a/b.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/fonts/lexend-latin.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/x.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("/noext"), "application/octet-stream");
  // A dot in a directory name is not an extension.
  EXPECT_EQ(content_type_for("/dir.v1/noext"), "application/octet-stream");
}

TEST(Resources, ContentPolicyRefusesInlineScriptsAndForeignContent) {
  const std::string policy = content_policy();
  for (const char* directive :
       {"default-src 'self'", "script-src 'self';", "script-src-attr 'none'",
        "style-src-attr 'unsafe-inline'", "object-src 'none'", "base-uri 'none'",
        "form-action 'none'", "frame-src 'none'", "img-src 'self' data: blob: https:",
        "media-src 'self' data: blob:", "font-src 'self' data:"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  // script-src must not allow inline code or eval.
  const size_t start = policy.find("script-src 'self'");
  // The text from "script-src 'self'" up to the next semicolon must be exactly that, so no further
  // source such as inline code or eval is allowed.
  const std::string script_src = policy.substr(start, policy.find(';', start) - start);
  EXPECT_EQ(script_src, "script-src 'self'");
}
