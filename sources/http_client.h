// One HTTP client for the rating authority's web service, on libcurl: cookies a response sets
// go with the client's later requests, redirects come back to the caller unfollowed, and the
// user's credentials are offered only when the server asks for authentication. Server
// certificates are validated unless the client is told to accept any, which holds for a test
// server on this computer (a loopback host) only. Requests to this computer never go through a
// proxy, and credentials over plain http go out only on a connection that really leads to a
// loopback address. Every request has time and size limits.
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

// How long a request may take and how much it may bring: a server that never answers, or
// answers a trickle or an endless body, ends the request with a clear error instead of hanging.
struct HttpLimits {
    long ConnectTimeoutSeconds = 30;
    long TransferTimeoutSeconds = 30 * 60;  // the whole request, a large download included
    // A transfer slower than LowSpeedBytesPerSecond for LowSpeedSeconds is given up.
    long LowSpeedBytesPerSecond = 100;
    long LowSpeedSeconds = 60;
    size_t MaxBodyBytes = 256 * 1024 * 1024;  // far above the largest collection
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
    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    void SetOnReceiveData(ReceiveDataEvent event) { onReceiveData_ = std::move(event); }

    // Raise the general error when the request cannot be made, is aborted or passes a limit;
    // any HTTP status is a response. Only http and https are spoken, and credentials go only
    // over https or over http to this computer (a test server): a request that would send them
    // elsewhere is refused before it is made, and one whose connection leads elsewhere (a name
    // that resolved to another host) is stopped before it is sent. The reason phrase is kept
    // without control characters: it is shown to the user, on a terminal too.
    HttpResponse Get(const std::string& url);
    HttpResponse PostForm(const std::string& url, const std::string& formBody);

    // Percent-encoding for query and form values.
    static std::string Escape(const std::string& value);
    // Whether credentials may go to the address: https, or http to a loopback address.
    static bool SafeForCredentials(const std::string& url);

private:
    HttpResponse Perform(const std::string& url, const std::string* formBody);

    struct Curl;
    std::unique_ptr<Curl> curl_;
    std::function<std::pair<std::string, std::string>()> credentials_;
    ReceiveDataEvent onReceiveData_;
    bool acceptAnyCertificate_ = false;
    HttpLimits limits_;
};

}  // namespace qvr
