#pragma once

#include "tools/gamesite/HttpResponse.h"

#include "common/http/HttpRequest.h"

namespace gamesite {

// The answer of the game site (with its community, vote and search pages under /community/,
// /vote/ and /search) to one request. Pure: the same request gives the same page.
HttpResponse Respond(const http::HttpRequest &request);

} // namespace gamesite
