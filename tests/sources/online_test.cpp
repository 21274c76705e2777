// The online service against a real HTTP server on loopback that plays the rating authority's
// web service. Nothing leaves the machine.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "sources/collection_loader.h"
#include "sources/credentials_store.h"
#include "sources/http_client.h"
#include "sources/service_connection.h"
#include "tests/support/error_of.h"
#include "tests/support/fake_service.h"
#include "tests/support/files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::ErrorOf;
using testing::FakeService;
using testing::SilentServer;
// The user name and password are taken from the fake service, so stored credentials match the ones
// it checks; the password also serves as the text that every error message is searched for, to
// catch leaks.
constexpr const char* kUser = FakeService::User;
constexpr const char* kPassword = FakeService::Password;

// Each test gets a fresh temporary settings folder through XDG_CONFIG_HOME, so the "registry"
// files that credentials are written to never reach another test or the user's real settings. The
// fake service member is started along with the fixture.
class OnlineService : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal; the returned pointer points into this array and is copied into config_
        // before the array goes out of scope.
        char dir[] = "/tmp/qvr_config_XXXXXX";
        config_ = mkdtemp(dir);
        // The overwrite flag 1 replaces any XDG_CONFIG_HOME inherited from the environment of the
        // test run.
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }

    void TearDown() override {
        // Removes the whole tree, including every key file that SaveToRegistry wrote under the
        // temporary folder.
        std::system(("rm -rf " + config_).c_str());
        unsetenv("XDG_CONFIG_HOME");
    }

    // The default settings with the base address pointed at the fake service; a non-empty path
    // reaches another endpoint of it, as "moved/" does for the redirect case in LoginFailures.
    ServiceSettings Settings(const std::string& path = "") const {
        ServiceSettings s;
        s.BaseAddress = service_.BaseAddress(path);
        return s;
    }

    // Stores credentials the way the program does, through a connection under the default key path
    // (empty string); connections built later with "" read them back in their constructor.
    void StoreCredentials(const std::string& user, const std::string& password) {
        TNyxConnection c("", Settings());
        c.Username = user;
        c.Password = password;
        c.SaveToRegistry();
    }

    // Returns the message of the Exception that Login throws, or "" when the login succeeds. Every
    // failing login also checks that what() does not contain the password. An exception of any
    // other type propagates and fails the test.
    std::string LoginError(TNyxConnection& c) {
        try {
            c.Login();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).find(kPassword), std::string::npos) << "no secrets";
            return e.Message();
        }
        return "";
    }

    std::string config_;
    FakeService service_;
};

// The stored text for a five-character password is 100 hex digits: "05" for the length first, the
// bytes as hex from the 21st digit on (abcde gives 6162636465), and random filler in the rest.
TEST(PasswordFormat, StoredTextAndRoundTrip) {
    const std::string stored = EncodePassword("abcde");
    ASSERT_EQ(stored.size(), 100u);
    EXPECT_EQ(stored.substr(0, 2), "05");
    EXPECT_EQ(stored.substr(20, 10), "6162636465") << "positions 21 to 30";
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(DecodePassword(stored), "abcde");

    // Two encodings of the same password differ because the filler is random, yet both decode to
    // the same text.
    const std::string again = EncodePassword("abcde");
    EXPECT_NE(again, stored) << "the filler is random";
    EXPECT_EQ(DecodePassword(again), "abcde");

    // An empty password still gets the full 100 digits, with length "00".
    const std::string empty = EncodePassword("");
    EXPECT_EQ(empty.substr(0, 2), "00");
    EXPECT_EQ(empty.size(), 100u);
    EXPECT_EQ(DecodePassword(empty), "");

    // Latin-1 letters survive the round trip; a character outside Latin-1 such as Ω is refused
    // with EConvertError.
    EXPECT_EQ(DecodePassword(EncodePassword("Grünspecht")), "Grünspecht") << "Latin-1 letters";
    const std::string longer(60, 'x');
    // 60 bytes need 120 hex digits after the 20-digit prefix, giving 140; 100 is a minimum that
    // the text grows past.
    EXPECT_EQ(EncodePassword(longer).size(), 140u);
    EXPECT_EQ(DecodePassword(EncodePassword(longer)), longer);
    EXPECT_THROW(EncodePassword("Ω"), EConvertError);
    // 256 characters do not fit in the two-digit hex length, whose largest value is 255, so
    // encoding throws.
    EXPECT_THROW(EncodePassword(std::string(256, 'x')), EConvertError);
    // Empty, too short, non-hex, and a length of FF with far fewer bytes behind it all decode to a
    // false result rather than throwing.
    for (const char* bad : {"", "0", "05ZZ", "FF000000000000000000"}) {
        EXPECT_FALSE(DecodePassword(bad)) << bad;
    }
}

// Credentials live in a file under config_/qvr-tester/registry plus the key path; the file must be
// 0600, and the folders above it 0700.
TEST_F(OnlineService, CredentialsInTheRegistry) {
    StoreCredentials(kUser, kPassword);
    const std::string file = config_ + "/qvr-tester/registry/Software/KTR/Scorer/Nyx";
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only the user reads it";
    ASSERT_EQ(stat((config_ + "/qvr-tester/registry/Software").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Only the hex form is written, so the clear password never appears in the file, while the
    // user name is stored as plain "Username=" text.
    EXPECT_EQ(text.find(kPassword), std::string::npos) << "never in clear";
    EXPECT_NE(text.find(std::string("Username=") + kUser), std::string::npos);

    // A new connection reads the stored credentials in its constructor; isKTR stays false until a
    // login answers it.
    TNyxConnection reread("", Settings());
    EXPECT_EQ(reread.Username, kUser);
    EXPECT_EQ(reread.Password, kPassword);
    EXPECT_FALSE(reread.isKTR);

    // Another key path is another set of credentials.
    TNyxConnection other("\\Software\\Other\\", Settings());
    EXPECT_EQ(other.Username, "");
    EXPECT_EQ(other.BaseRegKey(), "\\Software\\Other\\");

    // No "Password" value: the user name is dropped too.
    auto key = RegistryKey::Open("\\Software\\Half\\Nyx");
    ASSERT_TRUE(key);
    key->WriteString("Username", kUser);
    EXPECT_EQ(TNyxConnection("\\Software\\Half\\", Settings()).Username, "");
    key->WriteString("Password", "not hex");
    EXPECT_EQ(TNyxConnection("\\Software\\Half\\", Settings()).Username, "");

    // A key path whose ".." parts would climb out of the registry folder cannot be opened.
    EXPECT_FALSE(RegistryKey::Open("\\Software\\..\\..\\escape"));
    // A key that cannot be opened writes nothing, inside the settings folder or beside it.
    auto filesAndContents = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(config_)) {
            files[e.path().string()] = e.is_regular_file() ? Slurp(e.path().string()) : "folder";
        }
        return files;
    };
    const auto before = filesAndContents();
    // A connection whose key cannot be opened saves without throwing and leaves every file as it
    // was; the last check looks beside the registry folder, where the ".." would point.
    TNyxConnection outside("\\..\\", Settings());
    outside.Username = "x";
    outside.Password = "y";
    EXPECT_NO_THROW(outside.SaveToRegistry());
    EXPECT_EQ(filesAndContents(), before);
    EXPECT_FALSE(std::filesystem::exists(config_ + "/qvr-tester/Nyx"));
}

// The fake service first answers a request without credentials with a challenge, then serves the
// collection to the second request; lastQuery joins action, extension, country, year and family
// with "|".
TEST_F(OnlineService, DownloadAnswersTheChallenge) {
    StoreCredentials(kUser, kPassword);
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, table, {}, Settings());
    EXPECT_EQ(table.RowCount(), 12u);
    EXPECT_EQ(service_.lastQuery, "DownRMS|json|GER|2024|KTR");
    EXPECT_EQ(service_.downloads, 2)
        << "one request without credentials, one answering the challenge";
    EXPECT_EQ(service_.challenges, 1);
}

// With the wrong password the 401 answer is reported as "not a certificate collection"; with the
// right one, the SY family gets an error page with status 200, which must also fail instead of
// loading zero rows.
TEST_F(OnlineService, DownloadWithWrongCredentialsOrAnErrorPage) {
    StoreCredentials(kUser, "wrong");
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    auto failure = [&](TCertFamily family) {
        return ErrorOf([&] {
            TDMRMS::LoadDataOnline({"GER", 2024, family}, table, {}, Settings());
        });
    };
    // ErrorOf gives "<type>: <message>" of the caught exception, or "no error" when the call
    // returns.
    EXPECT_EQ(failure(famKTR),
              "Exception: The service's answer (401 Unauthorized) is not a certificate collection");
    StoreCredentials(kUser, kPassword);
    EXPECT_EQ(failure(famSY),
              "Exception: The service's answer (200 OK) is not a certificate collection")
        << "a one-line error page must not load as an empty collection";
    EXPECT_EQ(table.RowCount(), 0u);
}

// The progress callback receives the announced content length, the bytes received so far and an
// abort flag; the DH collection is large enough to need more than one call.
TEST_F(OnlineService, DownloadProgressAndAbort) {
    StoreCredentials(kUser, kPassword);
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    int64_t length = 0, last = 0;
    int calls = 0;
    bool ascending = true;
    TDMRMS::LoadDataOnline(
        {"GER", 2024, famDH}, table,
        [&](int64_t contentLength, int64_t received, bool&) {
            ++calls;
            length = contentLength;
            // Once any call reports fewer bytes than the one before it, ascending stays false for
            // good.
            ascending = ascending && received >= last;
            last = received;
        },
        Settings());
    EXPECT_EQ(table.RowCount(), 1500u);
    EXPECT_GT(calls, 1);
    EXPECT_TRUE(ascending);
    // The last call reported as many bytes as the announced content length, so progress reached
    // the end of the body.
    EXPECT_EQ(length, last) << "the whole body was reported";

    // Setting abort after 100000 bytes ends the download with an error, and no partial rows are
    // loaded into the table.
    DataTable aborted(TDMRMS::BoatColumns());
    aborted.SetReadOnly(false);
    const std::string error = ErrorOf([&] {
        TDMRMS::LoadDataOnline(
            {"GER", 2024, famDH}, aborted,
            [](int64_t, int64_t received, bool& abort) { abort = received > 100000; }, Settings());
    });
    EXPECT_NE(error.find("was aborted"), std::string::npos) << error;
    EXPECT_EQ(aborted.RowCount(), 0u);
}

// Login sets isKTR from the service's answer; switching the fake service's answer to "False"
// clears it on the next login.
TEST_F(OnlineService, Login) {
    StoreCredentials(kUser, kPassword);
    TNyxConnection c("", Settings());
    EXPECT_EQ(LoginError(c), "");
    EXPECT_TRUE(c.isKTR);

    service_.isKTR = "False";
    EXPECT_EQ(LoginError(c), "");
    EXPECT_FALSE(c.isKTR);

    // The cookie the login set goes with the client's next request.
    EXPECT_EQ(c.HTTP().Get(Settings().BaseAddress + "cookie").Body, "session=abc123");
}

// StoreCredentials rewrites the stored password, and Login reads the stored values, so the same
// connection now logs in with "wrong". The message joins its two parts with "\r".
TEST_F(OnlineService, LoginFailures) {
    StoreCredentials(kUser, kPassword);
    TNyxConnection c("", Settings());
    ASSERT_EQ(LoginError(c), "");
    ASSERT_TRUE(c.isKTR);

    StoreCredentials(kUser, "wrong");
    EXPECT_EQ(LoginError(c),
              "It was not possible to connect to the KTR Database.\rError Message was \"401: "
              "Unauthorized\"");
    // A failed login leaves isKTR as the last successful login set it.
    EXPECT_TRUE(c.isKTR) << "a failed login keeps the previous answer";

    StoreCredentials(kUser, kPassword);
    // The "moved/" endpoint answers with 302, and the error shows that code instead of following
    // the redirect.
    TNyxConnection moved("", Settings("moved/"));
    EXPECT_EQ(LoginError(moved),
              "It was not possible to connect to the KTR Database.\rError Message was \"302: "
              "Found\"")
        << "redirects are not followed";

    // Port 1 on loopback refuses the connection; only the start of the message is compared, since
    // the part after "failed: " comes from the HTTP library. rfind(prefix, 0) == 0 is a
    // starts-with test.
    ServiceSettings nowhere;
    nowhere.BaseAddress = "http://127.0.0.1:1/";
    TNyxConnection closed("", nowhere);
    EXPECT_EQ(LoginError(closed).rfind(
                  "It was not possible to connect to the KTR Database.\rError Message was \"HTTP "
                  "request to http://127.0.0.1:1/public/WPub.dll failed: ",
                  0),
              0u);
}

// Nothing is stored in this test's fresh settings folder, so answering the challenge is
// impossible.
TEST_F(OnlineService, DownloadWithoutStoredCredentials) {
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    EXPECT_EQ(ErrorOf([&] {
                  TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, table, {}, Settings());
              }),
              "Exception: The service asks for a user name and password, and none are stored");
}

// The silent server accepts connections but never answers. A low-speed limit of one second turns
// the wait into a "timed out" error naming the full request URL.
TEST_F(OnlineService, AServerThatDoesNotAnswer) {
    StoreCredentials(kUser, kPassword);
    SilentServer silent;
    ServiceSettings settings;
    settings.BaseAddress = silent.BaseAddress();
    settings.Limits.LowSpeedSeconds = 1;
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    // The query parameters appear in this order in the error text: action, ext, CountryId,
    // VPPYear, Family.
    const std::string url = silent.BaseAddress() +
                            "public/WPub.dll?action=DownRMS&ext=json&CountryId=GER&VPPYear=2024&"
                            "Family=KTR";
    const std::string error = ErrorOf([&] {
        TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, table, {}, settings);
    });
    EXPECT_TRUE(error.starts_with("Exception: HTTP request to " + url + " timed out: ")) << error;

    // While it waits, the progress event is asked, so an abort need not wait for the timeout.
    settings.Limits.LowSpeedSeconds = 60;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] {
                  TDMRMS::LoadDataOnline(
                      {"GER", 2024, famKTR}, table,
                      [](int64_t, int64_t received, bool& abort) {
                          EXPECT_EQ(received, 0);
                          abort = true;
                      },
                      settings);
              }),
              "Exception: The download from " + url + " was aborted");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // Neither the timeout nor the abort left rows in the table.
    EXPECT_EQ(table.RowCount(), 0u);
}

// Only letters, digits and - _ . ~ pass unchanged; every other byte, NUL included, becomes % and
// two upper-case hex digits, and multi-byte UTF-8 characters are escaped byte by byte.
TEST(QueryValues, EveryByteButUnreservedOnesIsPercentEncoded) {
    const struct {
        std::string value, encoded;
    } cases[] = {
        {"", ""},
        {"GER", "GER"},
        {"az-AZ_09.~", "az-AZ_09.~"},
        {"DH ORC", "DH%20ORC"},
        {"a&b=c+d/e?f#g%", "a%26b%3Dc%2Bd%2Fe%3Ff%23g%25"},
        {"\xc3\x96resund", "%C3%96resund"},  // UTF-8 bytes, upper-case hex
        {std::string("a\0b", 3), "a%00b"},   // a NUL inside the value is kept
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::Escape(c.value), c.encoded) << c.value;
}

// SetBaseAddress trims spaces and appends a missing final slash. It accepts https with any host
// and any case of scheme, but http only for 127.x addresses, localhost or [::1]. Hosts that merely
// begin with such a name, user info, other schemes and an empty host are refused. An address
// without a scheme becomes https.
TEST(ServiceAddress, HttpsOrALoopbackTestServer) {
    const struct {
        const char* address;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"https://service.example", "https://service.example/"},
        {"HTTPS://service.example/nyx/", "HTTPS://service.example/nyx/"},
        {" https://service.example:8443/ ", "https://service.example:8443/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://127.1.2.3/", "http://127.1.2.3/"},
        {"http://localhost:99/", "http://localhost:99/"},
        {"http://[::1]:99/", "http://[::1]:99/"},
        {"http://service.example/", nullptr},
        {"http://127.0.0.1.service.example/", nullptr},
        {"http://localhost.service.example/", nullptr},
        {"http://user@service.example/", nullptr},
        {"ftp://service.example/", nullptr},
        {"service.example", "https://service.example/"},  // no scheme is https
        {"https://", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        ServiceSettings s;
        if (c.stored) {
            EXPECT_NO_THROW(s.SetBaseAddress(c.address)) << c.address;
            EXPECT_EQ(s.BaseAddress, c.stored);
        } else {
            // A refused address throws EConvertError quoting the trimmed input and keeps the
            // previous BaseAddress.
            EXPECT_EQ(ErrorOf([&] { s.SetBaseAddress(c.address); }),
                      std::string("EConvertError: The service address \"") +
                          std::string(Trim(c.address)) +
                          "\" must begin with https:// (http:// only for a test server on this "
                          "computer)");
            EXPECT_EQ(s.BaseAddress, ServiceSettings().BaseAddress) << "the old one stays";
        }
    }
    // Certificate checking is on unless AcceptAnyCertificate is set.
    EXPECT_FALSE(ServiceSettings().AcceptAnyCertificate) << "certificates are validated";
}

// Current() picks QVR_SERVICE_URL first, then the Address stored under the key path, then the
// default; another key path has no stored address of its own.
TEST_F(OnlineService, StoredAddressAndWhatOverridesIt) {
    unsetenv("QVR_SERVICE_URL");
    EXPECT_EQ(ServiceSettings::Current().BaseAddress, ServiceSettings().BaseAddress);
    ServiceSettings chosen;
    chosen.SetBaseAddress("https://chosen.example");
    chosen.StoreAddress();
    // Saving credentials after StoreAddress leaves the Address value in the same key, as the next
    // check shows.
    StoreCredentials(kUser, kPassword);  // the credentials keep the address beside them
    EXPECT_EQ(ServiceSettings::Current().BaseAddress, "https://chosen.example/");
    EXPECT_EQ(ServiceSettings::Current("\\Software\\Other\\").BaseAddress,
              ServiceSettings().BaseAddress);
    setenv("QVR_SERVICE_URL", "https://environment.example", 1);
    EXPECT_EQ(ServiceSettings::Current().BaseAddress, "https://environment.example/");
    unsetenv("QVR_SERVICE_URL");

    // Writing the value directly skips SetBaseAddress, so Current() itself must validate it and
    // throws the same EConvertError.
    RegistryKey::Open("\\Software\\KTR\\Scorer\\Nyx")
        ->WriteString("Address", "http://far.example/");
    EXPECT_EQ(ErrorOf([] { ServiceSettings::Current(); }),
              "EConvertError: The service address \"http://far.example/\" must begin with https:// "
              "(http:// only for a test server on this computer)");
}

// LoginAsEntered uses the Username and Password fields as set on the object, and saves nothing;
// Login later reads the stored "wrong" password again and fails.
TEST_F(OnlineService, LoginAsEnteredLeavesTheStoredCredentialsAlone) {
    StoreCredentials(kUser, "wrong");
    TNyxConnection c("", Settings());
    c.Password = kPassword;
    EXPECT_NO_THROW(c.LoginAsEntered());
    EXPECT_TRUE(c.isKTR);
    EXPECT_EQ(TNyxConnection("", Settings()).Password, "wrong");
    EXPECT_EQ(LoginError(c),
              "It was not possible to connect to the KTR Database.\rError Message "
              "was \"401: Unauthorized\"")
        << "Login reads the stored ones";
    EXPECT_EQ(MembershipText("ro", true), "User ro belongs to the rating authority.");
    EXPECT_EQ(MembershipText("ro", false), "User ro does not belong to the rating authority.");
}

// With a proxy set for the office, a request to this computer still goes straight to it: the
// proxy would otherwise receive the credentials in clear.
TEST_F(OnlineService, LoopbackRequestsNeverGoThroughAProxy) {
    // Each case makes a fresh RecordingProxy, so its request list holds only that case's traffic;
    // it must see no request and no credentials.
    StoreCredentials(kUser, kPassword);
    const struct {
        const char* why;
        std::string address;
        std::function<std::string(const ServiceSettings&)> request;
    } cases[] = {
        {"login", service_.BaseAddress(),
         [&](const ServiceSettings& s) {
             TNyxConnection c("", s);
             return LoginError(c);
         }},
        {"download", service_.BaseAddress(),
         [&](const ServiceSettings& s) {
             DataTable table(TDMRMS::BoatColumns());
             table.SetReadOnly(false);
             const std::string error = ErrorOf([&] {
                 TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, table, {}, s);
             });
             // Maps ErrorOf's "no error" to "" so all three cases share one success check.
             return error == "no error" ? "" : error;
         }},
        {"login at localhost",
         "http://localhost:" + service_.BaseAddress().substr(service_.BaseAddress().rfind(':') + 1),
         [&](const ServiceSettings& s) {
             TNyxConnection c("", s);
             return LoginError(c);
         }},
    };
    for (const auto& c : cases) {
        const testing::RecordingProxy proxy;
        ServiceSettings settings;
        settings.BaseAddress = c.address;
        EXPECT_EQ(c.request(settings), "") << c.why;
        EXPECT_EQ(proxy.Requests(), std::vector<std::string>{}) << c.why;
        EXPECT_FALSE(proxy.SawCredentials()) << c.why;
    }
}

// A test server with a certificate of its own making: refused unless told to accept any.
// A loopback relay to another port that holds each connection ~200 ms before it passes anything
// on: a TLS handshake through it takes at least that long, however fast the machine.
class SlowHandshakeRelay {
public:
    // Binds loopback port 0 so the kernel picks a free port, reads it back with getsockname, and
    // starts an acceptor thread that runs one Relay thread per accepted connection.
    explicit SlowHandshakeRelay(int port) : upstream_(port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            // The loop ends when accept fails, which the destructor's shutdown of the listener
            // causes; connections_ is touched only by this thread until it has been joined.
            for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
                connections_.emplace_back([this, client] { Relay(client); });
            }
        });
    }
    // The order matters: shutdown unblocks accept, the acceptor is joined before connections_ is
    // read, each relay thread is joined (they end on a closed side or 10 s of silence), and only
    // then is the listener closed.
    ~SlowHandshakeRelay() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
        ::close(listener_);
    }
    SlowHandshakeRelay(const SlowHandshakeRelay&) = delete;
    SlowHandshakeRelay& operator=(const SlowHandshakeRelay&) = delete;

    int Port() const { return port_; }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }

    // Waits 200 ms before connecting upstream, so the client's first handshake bytes sit
    // unanswered; then copies data in both directions until one side closes, a read fails, a write
    // is short, or poll sees 10 s without data.
    void Relay(int client) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(upstream_);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[16384];
            for (bool open = true; open && ::poll(ends, 2, 10000) > 0;) {
                for (int k = 0; k < 2 && open; ++k) {
                    // POLLHUP and POLLERR are included so that the read sees the end or the error
                    // and stops the loop, instead of poll firing over and over.
                    if (!(ends[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t n = ::read(ends[k].fd, buffer, sizeof buffer);
                    // ends[1 - k] is the other socket; all n bytes must be written, or the relay
                    // stops.
                    open = n > 0 && ::write(ends[1 - k].fd, buffer, static_cast<size_t>(n)) == n;
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    // The real server's port, which each relayed connection dials after its delay.
    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

TEST(OnlineServiceTls, ServerCertificatesAreValidatedByDefault) {
    char dir[] = "/tmp/qvr_tls_XXXXXX";
    const std::string folder = mkdtemp(dir);
    const std::string key = folder + "/key.pem", cert = folder + "/cert.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);

    httplib::SSLServer server(cert.c_str(), key.c_str());
    server.Get("/public/WPub.dll", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(fleetgen::JsonCollection(9, 3), "application/json");
    });
    // bind_to_any_port picks a free port; the loop waits until the server runs so the first
    // request cannot reach it before it listens.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The handshake takes over 200 ms, which the time allowed to connect must cover.
    const SlowHandshakeRelay relay(port);
    ServiceSettings settings;
    // Through the slow relay, the default settings reject the unknown certificate; with
    // AcceptAnyCertificate the same table then gets its three rows.
    settings.BaseAddress = "https://127.0.0.1:" + std::to_string(relay.Port()) + "/";
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    const std::string error = ErrorOf([&] {
        TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, table, {}, settings);
    });
    EXPECT_NE(error.find("failed: "), std::string::npos) << "an unknown certificate: " << error;
    settings.AcceptAnyCertificate = true;
    EXPECT_EQ(ErrorOf([&] {
                  TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, table, {}, settings);
              }),
              "no error");
    EXPECT_EQ(table.RowCount(), 3u);

    // Accepting any certificate is for a server on this computer only: the same server reached
    // under another host's name (through a proxy that tunnels to it) is checked.
    const struct {
        const char* why;
        std::string host;
        bool accepted;
    } cases[] = {
        {"a test server on this computer, past the proxy", "127.0.0.1", true},
        {"the same, by name", "localhost", true},
        {"another host: its certificate is checked", "nyx.ktr.example", false},
    };
    // With a proxy present, loopback hosts go straight to the server and their certificate is
    // accepted. Another host name goes through the proxy as a CONNECT tunnel, and its certificate
    // is checked despite AcceptAnyCertificate, so that download fails with no rows.
    for (const auto& c : cases) {
        const testing::RecordingProxy proxy;
        settings.BaseAddress = "https://" + c.host + ":" + std::to_string(port) + "/";
        DataTable through(TDMRMS::BoatColumns());
        through.SetReadOnly(false);
        const std::string failure = ErrorOf([&] {
            TDMRMS::LoadDataOnline({"GER", 2024, famKTR}, through, {}, settings);
        });
        if (c.accepted) {
            EXPECT_EQ(failure, "no error") << c.why;
            EXPECT_EQ(proxy.Requests(), std::vector<std::string>{}) << c.why;
        } else {
            EXPECT_NE(failure.find("failed: "), std::string::npos) << c.why << ": " << failure;
            EXPECT_EQ(proxy.Requests(),
                      std::vector<std::string>{"CONNECT " + c.host + ":" + std::to_string(port) +
                                               " HTTP/1.1"})
                << c.why << ": the request reached the server through the proxy";
        }
        EXPECT_EQ(through.RowCount(), c.accepted ? 3u : 0u) << c.why;
    }

    // stop makes listen_after_bind return, so the thread can then be joined.
    server.stop();
    thread.join();
    unsetenv("XDG_CONFIG_HOME");
    std::system(("rm -rf " + folder).c_str());
}

// Requests that would hang, read without end or hand the password to anyone on the way.
TEST_F(OnlineService, RequestsThatMustNotHangOrLeak) {
    // Each case's error must begin with the expected text and must not contain the password.
    StoreCredentials(kUser, kPassword);
    const SilentServer silent;
    auto login = [&](ServiceSettings settings) {
        TNyxConnection c("", settings);
        return LoginError(c);
    };
    auto download = [&](ServiceSettings settings, TCertFamily family) {
        DataTable table(TDMRMS::BoatColumns());
        table.SetReadOnly(false);
        return ErrorOf([&] { TDMRMS::LoadDataOnline({"GER", 2024, family}, table, {}, settings); });
    };
    const std::string failed =
        "It was not possible to connect to the KTR Database.\rError Message was \"";
    const struct {
        const char* why;
        std::function<std::string()> request;
        std::string error;  // how the error begins
    } cases[] = {
        {"a server that never answers: the low-speed limit gives up",
         [&] {
             ServiceSettings s;
             s.BaseAddress = silent.BaseAddress();
             s.Limits.LowSpeedSeconds = 1;
             return login(s);
         },
         failed + "HTTP request to " + silent.BaseAddress() + "public/WPub.dll timed out: "},
        {"a server that never answers: the whole request's time runs out",
         [&] {
             ServiceSettings s;
             s.BaseAddress = silent.BaseAddress();
             s.Limits.TransferTimeoutSeconds = 1;
             return login(s);
         },
         failed + "HTTP request to " + silent.BaseAddress() + "public/WPub.dll timed out: "},
        {"an answer larger than the limit",
         [&] {
             ServiceSettings s = Settings();
             s.Limits.MaxBodyBytes = 100000;
             return download(s, famDH);
         },
         "Exception: The answer from " + service_.BaseAddress() +
             "public/WPub.dll?action=DownRMS&ext=json&CountryId=GER&VPPYear=2024&Family=DH is "
             "larger than 100000 bytes"},
        {"credentials never go over plain http to another computer",
         [&] {
             ServiceSettings s;
             s.BaseAddress = "http://nyx.ktr.example/";
             return login(s);
         },
         failed + "Credentials are sent only over https (or over http to this computer), not to "
                  "http://nyx.ktr.example/public/WPub.dll\""},
        {"nor with a download",
         [&] {
             ServiceSettings s;
             s.BaseAddress = "http://nyx.ktr.example/";
             return download(s, famKTR);
         },
         "Exception: Credentials are sent only over https (or over http to this computer), not "
         "to http://nyx.ktr.example/public/WPub.dll?"},
        {"a loopback name that is no loopback address",
         [&] {
             // "127.evil.example" begins like a loopback address but is a host name, so it counts
             // as another computer.
             ServiceSettings s;
             s.BaseAddress = "http://127.evil.example/";
             return login(s);
         },
         failed + "Credentials are sent only over https"},
        {"schemes other than http and https are not spoken",
         [&] {
             // The user name is cleared, so no credentials are in play, and the file scheme is
             // still refused by the client itself.
             TNyxConnection c("", Settings());
             c.Username.clear();
             return ErrorOf([&] { c.HTTP().Get("file:///etc/passwd"); });
         },
         "Exception: HTTP request to file:///etc/passwd failed: "},
    };
    for (const auto& c : cases) {
        const std::string error = c.request();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.why << ": " << error;
        EXPECT_EQ(error.find(kPassword), std::string::npos) << c.why;
    }
}

// The reason phrase reaches the user's terminal and message boxes: a server's control
// characters must not act there.
TEST_F(OnlineService, AReasonPhraseLosesItsControlCharacters) {
    // Each case serves a 503 whose reason phrase holds C0, DEL or C1 control characters; every one
    // of them is shown as U+FFFD, while valid non-ASCII UTF-8 letters pass unchanged.
    StoreCredentials(kUser, kPassword);
    const struct {
        std::string reason;
        std::string shown;
    } cases[] = {
        {"Go\x1b]0;owned\x07 away", "Go\uFFFD]0;owned\uFFFD away"},
        {"\x1b[2JCleared", "\uFFFD[2JCleared"},
        {"C1 \xc2\x9b"
         "31m red",
         "C1 \uFFFD31m red"},
        {"Del\x7f", "Del\uFFFD"},
        {"Gr\xc3\xbcn OK", "Gr\xc3\xbcn OK"},
    };
    for (const auto& c : cases) {
        const testing::RawServer server([&](testing::RawServer&, int fd, const std::string&) {
            // The request is ignored; Content-Length 0 and Connection: close let the client finish
            // without waiting for a body.
            testing::RawServer::Send(fd, "HTTP/1.1 503 " + c.reason +
                                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        ServiceSettings settings;
        settings.BaseAddress = server.BaseAddress();
        TNyxConnection connection("", settings);
        EXPECT_EQ(LoginError(connection),
                  "It was not possible to connect to the KTR Database.\rError Message was \"503: " +
                      c.shown + "\"")
            << c.shown;
    }
}

// The credentials file is the program's own: anything but a small regular file in its place is
// refused with its path, and neither waited on, read without end nor replaced.
TEST_F(OnlineService, ACredentialsFileThatIsNoSmallRegularFileIsRefused) {
    // A pipe, a link to a device and a file of 2 << 20 bytes (2 MB, over the 1 MB limit) each
    // replace the credentials file; reading through the constructor and opening the key for
    // storing must fail with the same message.
    const std::string file = config_ + "/qvr-tester/registry/Software/KTR/Scorer/Nyx";
    StoreCredentials(kUser, kPassword);
    const struct {
        const char* why;
        std::function<void()> plant;
        std::string error;
    } cases[] = {
        {"a pipe", [&] { mkfifo(file.c_str(), 0600); },
         "Exception: Cannot read \"" + file + "\": not a regular file"},
        {"a link to a device", [&] { symlink("/dev/null", file.c_str()); },
         "Exception: Cannot read \"" + file + "\": not a regular file"},
        {"a file far larger than settings are",
         [&] { std::ofstream(file) << "Username=x\n"
                                   << std::string(2 << 20, 'x') << "\n"; },
         "Exception: Cannot read \"" + file + "\": larger than 1 MB"},
    };
    for (const auto& c : cases) {
        // mkfifo and symlink fail if the path exists, so the previous case's file is removed
        // first.
        std::filesystem::remove(file);
        c.plant();
        const PipeReleaser release(file);
        EXPECT_EQ(ErrorOf([&] { TNyxConnection("", Settings()); }), c.error) << c.why;
        EXPECT_EQ(ErrorOf([&] { RegistryKey::Open("\\Software\\KTR\\Scorer\\Nyx"); }), c.error)
            << c.why << ": storing opens the key the same way";
        // A small regular file in this place would mean the planted object had been replaced by
        // newly written settings.
        EXPECT_FALSE(std::filesystem::is_regular_file(file) &&
                     std::filesystem::file_size(file) < 1000)
            << c.why << ": the file stays as it was";
    }
}

TEST(ServiceSettings, AnAddressWithoutASchemeIsHttps) {
    const std::pair<const char*, const char*> cases[] = {
        {"nyx.example", "https://nyx.example/"},
        {"127.0.0.1:8080/service", "https://127.0.0.1:8080/service/"},
        {"nyx.example/a://b", "https://nyx.example/a://b/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"HTTPS://nyx.example", "HTTPS://nyx.example/"},
    };
    for (const auto& [given, used] : cases) {
        ServiceSettings s;
        s.SetBaseAddress(given);
        EXPECT_EQ(s.BaseAddress, used) << given;
    }
}

TEST_F(OnlineService, SettingsFoldersAreClosedWhenCredentialsAreWritten) {
    const std::string top = config_ + "/qvr-tester";
    const std::string folders[] = {top, top + "/registry", top + "/registry/Software",
                                   top + "/registry/Software/KTR",
                                   top + "/registry/Software/KTR/Scorer"};
    for (const std::string& f : folders) {
        // mkdir's mode is cut by the umask, so chmod sets 0775 explicitly, giving the folders
        // group bits that storing must remove.
        mkdir(f.c_str(), 0777);
        chmod(f.c_str(), 0775);
    }
    StoreCredentials(kUser, kPassword);
    // Each folder from qvr-tester down to the key's parent must end up 0700.
    for (const std::string& f : folders) {
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
    }
    struct stat st {};
    // The settings root itself is only checked not to be closed off completely.
    stat(config_.c_str(), &st);
    EXPECT_NE(st.st_mode & 0777, 0u) << "the settings root is the user's own business";
}

}  // namespace
}  // namespace qvr
