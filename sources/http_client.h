// One HTTP client for the rating authority's web service, on libcurl: cookies a response sets
// go with the client's later requests, redirects come back to the caller unfollowed, and the
// user's credentials are offered only when the server asks for authentication. Server
// certificates are validated unless the client is told to accept any (for test servers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qvr {

struct HttpResponse {
    long Status = 0;
    std::string StatusText;  // the reason phrase of the final status line
    std::string Body;
};

// Download progress: the content length (-1 when the server does not say), the bytes received
// so far, and a flag the callback sets to abort the transfer. It is called while the client
// waits for an answer too (with 0 bytes), about once a second, so an abort need not wait for data.
using ReceiveDataEvent = std::function<void(int64_t contentLength, int64_t received, bool& abort)>;

class HttpClient {
public:
    // `credentials` gives the user name and password at the moment the server asks for them.
    explicit HttpClient(std::function<std::pair<std::string, std::string>()> credentials);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void SetAcceptAnyCertificate(bool accept) { acceptAnyCertificate_ = accept; }
    void SetOnReceiveData(ReceiveDataEvent event) { onReceiveData_ = std::move(event); }
    // A connection not made, or no byte received, within this many seconds fails the request
    // (after a form is sent, libcurl's speed window counts its bytes: a few seconds more).
    void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }

    // Raise the general error when the request cannot be made or is aborted; any HTTP status
    // is a response.
    HttpResponse Get(const std::string& url);
    HttpResponse PostForm(const std::string& url, const std::string& formBody);

    // Percent-encoding for query and form values.
    static std::string Escape(const std::string& value);

private:
    HttpResponse Perform(const std::string& url, const std::string* formBody);

    struct Curl;
    std::unique_ptr<Curl> curl_;
    std::function<std::pair<std::string, std::string>()> credentials_;
    ReceiveDataEvent onReceiveData_;
    bool acceptAnyCertificate_ = false;
    int timeoutSeconds_ = 30;
};

}  // namespace qvr
