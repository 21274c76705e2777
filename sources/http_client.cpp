#include "sources/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/utf8.h"
#include "sources/secret_memory.h"

namespace qvr {

struct HttpClient::Curl {
    CURL* handle = nullptr;
};

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    HttpResponse* response;
    const ReceiveDataEvent* onReceiveData;
    size_t maxBody;
    // The request is safe only on a connection to this computer itself: credentials over plain
    // http, or a server certificate that is not checked.
    bool loopbackOnly = false;
    bool aborted = false;
    bool tooLarge = false;
    bool notLoopback = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->response->Body.size() + size * count > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    transfer->response->Body.append(data, size * count);
    return size * count;
}

// The scheme and host of an address, as libcurl reads it; empty when it cannot.
std::pair<std::string, std::string> SchemeAndHost(const std::string& url) {
    std::pair<std::string, std::string> parts;
    CURLU* u = curl_url();
    if (!u) return parts;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) parts.first = scheme;
        if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) parts.second = host;
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    for (char& c : parts.first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : parts.second) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return parts;
}

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The address a connection really went to, as libcurl reports it ("127.0.0.1", "::1").
bool IsLoopbackAddress(const char* ip) {
    in_addr v4{};
    if (inet_pton(AF_INET, ip, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, ip, &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

// Addresses on this computer never go through a proxy: a proxy elsewhere would see what was
// meant to stay here (credentials in clear, a test server's answers). The user's own list
// (no_proxy) still holds for the other hosts.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.0/8,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* user = std::getenv(name); user && *user) {
            list += ',';
            list += user;
            break;
        }
    }
    return list;
}

// Called once the connection stands, before the request goes out: a request that must stay on
// this computer is stopped when the connection leads elsewhere (a name that resolved to another
// host).
int OnConnected(void* user, char* primaryIp, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->loopbackOnly && !IsLoopbackAddress(primaryIp)) {
        transfer->notLoopback = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Keeps the reason phrase of the last status line: after an authentication challenge the
// response that counts is the second.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t code = line.find(' ');
        const size_t reason = code == std::string::npos ? code : line.find(' ', code + 1);
        std::string text = reason == std::string::npos ? "" : line.substr(reason + 1);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        // The phrase is shown to the user, on a terminal too: a server's escape sequences must
        // not act there.
        static_cast<Transfer*>(user)->response->StatusText = TerminalText(text);
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!*transfer->onReceiveData) return 0;
    bool abort = false;
    (*transfer->onReceiveData)(total > 0 ? total : -1, now, abort);
    transfer->aborted = abort;
    return abort ? 1 : 0;
}

}  // namespace

HttpClient::HttpClient(std::function<std::pair<std::string, std::string>()> credentials)
    : curl_(std::make_unique<Curl>()), credentials_(std::move(credentials)) {
    GlobalInit();
    curl_->handle = curl_easy_init();
    if (!curl_->handle) throw Exception("The HTTP client cannot be created");
    // An empty cookie file switches the cookie engine on, in memory, for this client.
    curl_easy_setopt(curl_->handle, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl_->handle, CURLOPT_FOLLOWLOCATION, 0L);
}

HttpClient::~HttpClient() { curl_easy_cleanup(curl_->handle); }

std::string HttpClient::Escape(const std::string& value) {
    if (value.empty()) return {};  // a length of 0 would make curl measure up to a NUL itself
    // Every byte but letters, digits and "-._~" becomes %XX; curl needs no handle for this.
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!escaped) throw Exception("A query value cannot be encoded");
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

bool HttpClient::SafeForCredentials(const std::string& url) {
    const auto [scheme, host] = SchemeAndHost(url);
    return scheme == "https" || (scheme == "http" && IsLoopback(host));
}

HttpResponse HttpClient::Get(const std::string& url) { return Perform(url, nullptr); }

HttpResponse HttpClient::PostForm(const std::string& url, const std::string& formBody) {
    return Perform(url, &formBody);
}

HttpResponse HttpClient::Perform(const std::string& url, const std::string* formBody) {
    auto [user, password] = credentials_();
    const WipeOnExit wiped(password);
    if (!user.empty() && !SafeForCredentials(url)) {
        throw Exception(
            "Credentials are sent only over https (or over http to this computer), "
            "not to " +
            url);
    }
    const auto [scheme, host] = SchemeAndHost(url);
    const bool loopback = IsLoopback(host);
    // Not checking certificates is for a test server on this computer, never for another host.
    const bool acceptAny = acceptAnyCertificate_ && loopback;
    const bool clearCredentials = !user.empty() && scheme == "http";
    CURL* h = curl_->handle;
    HttpResponse response;
    Transfer transfer{&response, &onReceiveData_, limits_.MaxBodyBytes,
                      clearCredentials || acceptAny};
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, acceptAny ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, acceptAny ? 0L : 2L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, NoProxyList().c_str());
    // A request that must stay here goes straight to its host: no proxy, whatever the settings.
    curl_easy_setopt(h, CURLOPT_PROXY, transfer.loopbackOnly ? "" : nullptr);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits_.ConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits_.TransferTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits_.LowSpeedBytesPerSecond);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits_.LowSpeedSeconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.MaxBodyBytes));
    // More than one method allowed: libcurl first asks without credentials and answers the
    // server's challenge, so the credentials go out only when the server wants them.
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    if (formBody) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, formBody->c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(formBody->size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode code = curl_easy_perform(h);
    // The credentials stay in the handle no longer than the request.
    curl_easy_setopt(h, CURLOPT_USERNAME, "");
    curl_easy_setopt(h, CURLOPT_PASSWORD, "");
    if (transfer.notLoopback) {
        throw Exception("The connection for " + url +
                        " does not lead to this computer; nothing was sent");
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.aborted) {
        throw Exception("The download from " + url + " was aborted");
    }
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && transfer.tooLarge)) {
        throw Exception("The answer from " + url + " is larger than " +
                        SizeText(limits_.MaxBodyBytes));
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        throw Exception("HTTP request to " + url +
                        " timed out: " + (*error ? std::string(error) : curl_easy_strerror(code)));
    }
    if (code != CURLE_OK) {
        throw Exception("HTTP request to " + url +
                        " failed: " + (*error ? std::string(error) : curl_easy_strerror(code)));
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
}

}  // namespace qvr
