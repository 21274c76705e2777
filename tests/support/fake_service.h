// A loopback HTTP server that plays the rating authority's web service for tests: collection
// downloads and the login behind a Basic authentication challenge, a login cookie, a redirect,
// an error page and a large collection. Nothing leaves the machine.
#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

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

// A server on loopback that takes connections and never answers: the kernel completes the
// connection from the listening socket's backlog, nobody reads the request.
class SilentServer {
public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(socket_, 8);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace qvr::testing
