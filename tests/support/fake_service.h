// A loopback HTTP server that plays the rating authority's web service for tests: collection
// downloads and the login behind a Basic authentication challenge, a login cookie, a redirect,
// an error page and a large collection; a proxy that records what reaches it. Nothing leaves the
// machine.
#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/fleetgen/fleet.h"

namespace qvr::testing {

inline std::string Base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int value = 0, bits = -6;
    for (unsigned char c : in) {
        value = (value << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out += table[(value >> bits) & 0x3F];
            bits -= 6;
        }
    }
    if (bits > -6) out += table[((value << 8) >> (bits + 8)) & 0x3F];
    while (out.size() % 4) out += '=';
    return out;
}

class FakeService {
public:
    static constexpr const char* User = "race.officer";
    static constexpr const char* Password = "s3cret!";

    // Family "SY" answers an error page, "DH" a collection of 1500 boats, "Mu" 12 boats slowly,
    // any other 12 boats.
    FakeService() {
        auto authorised = [](const httplib::Request& req, httplib::Response& res) {
            const std::string expected = "Basic " + Base64(std::string(User) + ":" + Password);
            if (req.get_header_value("Authorization") == expected) return true;
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"KTR\"");
            return false;
        };
        server_.Get("/public/WPub.dll", [this, authorised](const httplib::Request& req,
                                                           httplib::Response& res) {
            ++downloads;
            if (!req.has_header("Authorization")) ++challenges;
            if (!authorised(req, res)) return;
            lastQuery = req.get_param_value("action") + "|" + req.get_param_value("ext") + "|" +
                        req.get_param_value("CountryId") + "|" + req.get_param_value("VPPYear") +
                        "|" + req.get_param_value("Family");
            const std::string family = req.get_param_value("Family");
            if (family == "Mu") {
                // Slowly: 200 bytes every 20 ms, the length announced.
                auto body = std::make_shared<std::string>(fleetgen::JsonCollection(9, 12));
                res.set_content_provider(
                    body->size(), "application/json",
                    [body](size_t offset, size_t length, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        return sink.write(body->data() + offset, std::min<size_t>(length, 200));
                    });
            } else if (family == "SY") {
                res.set_content("<html><body>Service unavailable</body></html>", "text/html");
            } else {
                res.set_content(fleetgen::JsonCollection(9, family == "DH" ? 1500 : 12),
                                "application/json");
            }
        });
        server_.Post("/public/WPub.dll", [this, authorised](const httplib::Request& req,
                                                            httplib::Response& res) {
            if (!authorised(req, res)) return;
            if (req.body != "action=ud") {
                res.status = 400;
                return;
            }
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("<?xml version=\"1.0\"?><NYX><USER><NAME>Officer</NAME><isKTR> " +
                                isKTR + " </isKTR></USER></NYX>",
                            "text/xml");
        });
        server_.Post("/moved/public/WPub.dll", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/public/WPub.dll");
        });
        server_.Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~FakeService() {
        server_.stop();
        thread_.join();
    }

    std::string BaseAddress(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

    std::atomic<int> downloads{0}, challenges{0};
    std::string lastQuery;
    std::string isKTR = "True";

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A socket listening on a free port of 127.0.0.1; `port` receives the port.
inline int ListenOnLoopback(int& port) {
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listening, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listening, 8);
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return listening;
}

// A server on loopback that takes connections and never answers: the kernel completes the
// connection from the listening socket's backlog, nobody reads the request.
class SilentServer {
public:
    SilentServer() : socket_(ListenOnLoopback(port_)) {}
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int port_ = 0;  // before the socket: listening sets it
    int socket_ = -1;
};

// A server on loopback that hands every connection, with the head of its first request, to a
// handler on a thread of its own: for answers cpp-httplib does not give (a proxy, a status line
// of the test's own making). The handler closes nothing; the server closes the connection after.
class RawServer {
public:
    using Handler = std::function<void(RawServer& server, int fd, const std::string& head)>;

    explicit RawServer(Handler handler)
        : handler_(std::move(handler)), socket_(ListenOnLoopback(port_)) {
        accepting_ = std::thread([this] {
            while (Readable(socket_)) {
                const int client = ::accept(socket_, nullptr, nullptr);
                if (client >= 0) connections_.emplace_back([this, client] { Serve(client); });
            }
        });
    }
    ~RawServer() {
        stop_ = true;
        accepting_.join();
        for (std::thread& t : connections_) t.join();
        ::close(socket_);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int Port() const { return port_; }
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Waits for data, but not past the server's end.
    bool Readable(int fd) const {
        pollfd p{fd, POLLIN, 0};
        while (!stop_) {
            if (::poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    bool Stopping() const { return stop_; }

    static void Send(int fd, const std::string& text) {
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

private:
    void Serve(int client) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && Readable(client)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        handler_(*this, client, head);
        ::close(client);
    }

    Handler handler_;
    int port_ = 0;  // before the socket: listening sets it
    int socket_ = -1;
    std::atomic<bool> stop_{false};
    std::thread accepting_;
    std::vector<std::thread> connections_;
};

// A proxy on loopback that keeps what reached it; while it lives, the environment names it as
// the proxy for http and https (no_proxy unset), as an office's settings would. A plain request
// is answered with an authentication challenge, which a client that trusts the proxy answers
// with the credentials; a CONNECT is tunnelled to the same port on 127.0.0.1, whatever host it
// names, so that a test server can stand in for a host elsewhere.
class RecordingProxy {
public:
    RecordingProxy() {
        for (const char* name : kSettings) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) {
            setenv(name, Address().c_str(), 1);
        }
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
    }
    ~RecordingProxy() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }

    // The first line of every request that reached the proxy.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    bool SawCredentials() const { return sawCredentials_; }

private:
    void Serve(RawServer& server, int client, const std::string& head) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head.substr(0, head.find("\r\n")));
        }
        if (head.find("uthorization:") != std::string::npos) sawCredentials_ = true;
        if (head.rfind("CONNECT ", 0) == 0) {
            Tunnel(server, client, head);
            return;
        }
        const std::string challenge =
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"KTR\"\r\n"
            "Content-Length: 0\r\n\r\n";
        RawServer::Send(client, challenge);
        // The connection stays open for the answer to the challenge.
        char buffer[4096];
        while (server.Readable(client)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            if (std::string(buffer, static_cast<size_t>(n)).find("uthorization:") !=
                std::string::npos) {
                sawCredentials_ = true;
            }
            RawServer::Send(client, challenge);
        }
    }

    static void Tunnel(const RawServer& server, int client, const std::string& head) {
        const int port = std::atoi(head.c_str() + head.find(':', 8) + 1);
        const int target = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            RawServer::Send(client, "HTTP/1.1 200 Connection established\r\n\r\n");
            pollfd both[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
            char buffer[16384];
            bool open = true;
            while (open && !server.Stopping()) {
                if (::poll(both, 2, 50) <= 0) continue;
                for (int i = 0; i < 2 && open; ++i) {
                    if (!(both[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t n = ::recv(both[i].fd, buffer, sizeof buffer, 0);
                    open = n > 0 && ::send(both[1 - i].fd, buffer, static_cast<size_t>(n),
                                           MSG_NOSIGNAL) == n;
                }
            }
        }
        ::close(target);
    }

    static constexpr const char* kSettings[] = {"http_proxy", "https_proxy", "all_proxy",
                                                "no_proxy", "NO_PROXY"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    std::atomic<bool> sawCredentials_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    // Last: it stops, and its threads end, before what they use goes.
    RawServer server_{
        [this](RawServer& server, int fd, const std::string& head) { Serve(server, fd, head); }};
};

}  // namespace qvr::testing
