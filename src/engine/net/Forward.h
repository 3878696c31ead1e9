#pragma once
// Forward declarations of the HTTP client's types, so that headers elsewhere can name them cheaply.

namespace engine {

class HttpClient;
class HttpHeaders;
class HttpRequest;
struct HttpOptions;
struct HttpResponse;

}  // namespace engine
