/*
 * Checks and stores the service's base address, turns passwords into and out of their stored
 * hexadecimal form, and drives the connection to the service. ServiceSettings::Current layers the
 * default, the registry address and QVR_SERVICE_URL, each through SetBaseAddress's https rule.
 * TNyxConnection forbids core dumps, configures its HTTP client, then reads stored credentials;
 * the client fetches Username and Password through a callback. Login rereads stored credentials
 * before LoginAsEntered posts to the service and reads membership from its XML answer.
 */
#include "sources/service_connection.h"

#include <cctype>
#include <cstdlib>
#include <pugixml.hpp>
#include <random>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "engine/utf8.h"
#include "sources/credentials_store.h"
#include "sources/secret_memory.h"

namespace qvr {
namespace {

// Shortest stored password text; shorter passwords are padded with random digits up to it.
constexpr size_t kStoredLength = 100;
constexpr size_t kCodesStart = 20;  // 0-based position of the first character code

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Writes the low byte of value as two uppercase digits at at and at+1; the caller must leave room
// for both.
void PutHex(std::string& text, size_t at, unsigned value) {
    static const char* digits = "0123456789ABCDEF";
    text[at] = digits[(value >> 4) & 15];
    text[at + 1] = digits[value & 15];
}

// The host of an address after its scheme: up to the port, path or query; an IPv6 host keeps
// its brackets.
std::string_view HostOf(std::string_view rest) {
    if (const size_t at = rest.find_first_of("/?#"); at != std::string_view::npos) {
        rest = rest.substr(0, at);
    }
    if (const size_t user = rest.rfind('@'); user != std::string_view::npos) {
        rest = rest.substr(user + 1);
    }
    // An unclosed bracket makes find return npos, and npos + 1 wraps to 0, giving an empty host
    // that SetBaseAddress refuses.
    if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

bool IsLoopback(std::string_view host) {
    return SameText(host, "localhost") || host == "[::1]" ||
           (host.starts_with("127.") && host.find_first_not_of("0123456789.") == host.npos);
}

}  // namespace

ServiceSettings ServiceSettings::Current(const std::string& ABaseRegKey) {
    ServiceSettings s;
    // Later sources override earlier ones; each goes through SetBaseAddress, so a bad stored or
    // environment address raises here.
    if (const auto address = StoredAddress(ABaseRegKey)) s.SetBaseAddress(*address);
    if (const char* url = std::getenv("QVR_SERVICE_URL"); url && *url) s.SetBaseAddress(url);
    s.AcceptAnyCertificate = AcceptAnyCertificateRequested();
    return s;
}

bool ServiceSettings::AcceptAnyCertificateRequested() {
    const char* any = std::getenv("QVR_ACCEPT_ANY_CERTIFICATE");
    return any && std::string(any) == "1";
}

std::optional<std::string> ServiceSettings::StoredAddress(const std::string& ABaseRegKey) {
    const auto key =
        RegistryKey::Open((ABaseRegKey.empty() ? DefaultRegistryKey : ABaseRegKey) + NyxKeyName);
    auto address = key ? key->ReadString(AddressValueName) : std::nullopt;
    // An empty stored value counts as no address, so Current keeps the default.
    if (address && address->empty()) return std::nullopt;
    return address;
}

void ServiceSettings::SetBaseAddress(std::string address) {
    address = std::string(Trim(address));
    // "service.example/" must not go out as plain http with the password: no scheme is https.
    const size_t colon = address.find("://");
    bool scheme = colon != std::string::npos && colon > 0 &&
                  std::isalpha(static_cast<unsigned char>(address[0]));
    for (size_t i = 0; scheme && i < colon; ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (!scheme && !address.empty()) address = "https://" + address;
    const std::string_view text(address);
    const bool https = text.size() > 8 && SameText(text.substr(0, 8), "https://");
    const bool http = text.size() > 7 && SameText(text.substr(0, 7), "http://");
    const std::string_view host = https || http ? HostOf(text.substr(https ? 8 : 7)) : "";
    if (!(https || http) || host.empty() || (http && !IsLoopback(host))) {
        throw EConvertError("The service address \"" + address +
                            "\" must begin with https:// (http:// only for a test server on this "
                            "computer)");
    }
    if (address.back() != '/') address += '/';
    BaseAddress = std::move(address);
}

void ServiceSettings::StoreAddress(const std::string& ABaseRegKey) const {
    const std::string path = (ABaseRegKey.empty() ? DefaultRegistryKey : ABaseRegKey) + NyxKeyName;
    auto key = RegistryKey::Open(path);
    if (!key) throw Exception("The settings key " + path + " cannot be opened");
    key->WriteString(AddressValueName, BaseAddress);
}

std::string MembershipText(const std::string& user, bool isKTR) {
    return "User " + user + (isKTR ? " belongs" : " does not belong") + " to the rating authority.";
}

std::string EncodePassword(const std::string& password) {
    const auto codes = DecodeUtf8(password);
    if (!codes) throw EConvertError("The password is not valid UTF-8 text");
    if (codes->size() > 255) throw EConvertError("A password can have at most 255 characters");
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> digit(0, 15);
    // Example: a two-character password gives max(100, 24) = 100 random digits, then length 02 at
    // 0 and its codes at 20 and 22; positions 2 to 19 stay random.
    std::string text(std::max(kStoredLength, kCodesStart + 2 * codes->size()), '0');
    for (char& c : text) c = "0123456789ABCDEF"[digit(random)];
    PutHex(text, 0, static_cast<unsigned>(codes->size()));
    for (size_t i = 0; i < codes->size(); ++i) {
        if ((*codes)[i] > 255) {
            throw EConvertError("The password can hold only characters up to code 255");
        }
        PutHex(text, kCodesStart + 2 * i, static_cast<unsigned>((*codes)[i]));
    }
    return text;
}

std::optional<std::string> DecodePassword(const std::string& stored) {
    if (stored.size() < 2) return std::nullopt;
    for (char c : stored) {
        if (HexValue(c) < 0) return std::nullopt;
    }
    const size_t length = static_cast<size_t>(HexValue(stored[0]) * 16 + HexValue(stored[1]));
    // A length reaching past the text's end means it is not in the stored form.
    if (kCodesStart + 2 * length > stored.size()) return std::nullopt;
    std::string password;
    for (size_t i = 0; i < length; ++i) {
        const size_t at = kCodesStart + 2 * i;
        AppendUtf8(password,
                   static_cast<char32_t>(HexValue(stored[at]) * 16 + HexValue(stored[at + 1])));
    }
    return password;
}

// The lambda reads Username and Password each time the client calls it, so credentials set after
// construction are the ones sent. FSettings is initialised before FHTTP, and the body reads
// FSettings, not the moved-from argument.
TNyxConnection::TNyxConnection(const std::string& ABaseRegKey, ServiceSettings settings)
    : FBaseRegKey(ABaseRegKey.empty() ? DefaultRegistryKey : ABaseRegKey),
      FSettings(std::move(settings)),
      FHTTP(std::make_unique<HttpClient>([this] { return std::pair(Username, Password); })) {
    ForbidCoreDumps();
    FHTTP->SetAcceptAnyCertificate(FSettings.AcceptAnyCertificate);
    FHTTP->SetLimits(FSettings.Limits);
    ReadFromRegistry();
}

TNyxConnection::~TNyxConnection() { WipeSecret(Password); }

void TNyxConnection::ReadFromRegistry() {
    const auto key = RegistryKey::Open(FBaseRegKey + NyxKeyName);
    if (!key) return;
    const auto user = key->ReadString("Username");
    auto stored = key->ReadString("Password");
    auto password = stored ? DecodePassword(*stored) : std::nullopt;
    if (stored) WipeSecret(*stored);
    // The previous password is wiped before anything replaces it; a missing or undecodable user or
    // password leaves both fields empty.
    WipeSecret(Password);
    if (!user || !password) {
        Username.clear();
        return;
    }
    Username = *user;
    Password = *password;
    WipeSecret(*password);
}

bool TNyxConnection::SaveToRegistry(std::string* reason) {
    auto key = RegistryKey::Open(FBaseRegKey + NyxKeyName, reason);
    if (!key) return false;
    // EncodePassword can raise after the key is opened but before anything is written.
    std::string stored = EncodePassword(Password);
    key->WriteString("Username", Username);
    key->WriteString("Password", stored);
    WipeSecret(stored);
    return true;
}

void TNyxConnection::Login() {
    ReadFromRegistry();
    LoginAsEntered();
}

void TNyxConnection::LoginAsEntered() {
    try {
        const HttpResponse response =
            FHTTP->PostForm(FSettings.BaseAddress + "public/" + "WPub.dll", "action=ud");
        // Any status but 200 is a refusal carrying that status, so a 401 later reads as a refused
        // password.
        if (response.Status != 200) {
            throw ServiceRefusal(response.Status,
                                 std::to_string(response.Status) + ": " + response.StatusText);
        }
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(
            response.Body.data(), response.Body.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!parsed) {
            throw Exception(std::string("The answer is not XML: ") + parsed.description() +
                            " at offset " + std::to_string(parsed.offset));
        }
        const pugi::xml_node user = doc.document_element().child("USER");
        if (!user) throw Exception("The answer has no USER element");
        // isKTR changes only after a USER element was found; it is true only for "True", ignoring
        // case and surrounding blanks.
        isKTR = SameText(Trim(user.child("isKTR").text().get()), "True");
    } catch (const std::exception& e) {
        const std::string message =
            std::string("It was not possible to connect to the KTR Database.\r") +
            "Error Message was \"" + e.what() + "\"";
        // The rewrapped error keeps the refusal's status so ServiceFailureText can still tell a
        // 401.
        if (const auto* refusal = dynamic_cast<const ServiceRefusal*>(&e)) {
            throw ServiceRefusal(refusal->Status, message);
        }
        throw Exception(message);
    }
}

std::string ServiceFailureText(const std::exception& error) {
    const auto* refusal = dynamic_cast<const ServiceRefusal*>(&error);
    if (refusal && refusal->Status == 401) {
        return "The password was refused by the rating authority's service.";
    }
    return error.what();
}

}  // namespace qvr
