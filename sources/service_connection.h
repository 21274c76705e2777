// TNyxConnection, the client side of the rating authority's web service: the user's service
// credentials, kept in the per-user registry, one HTTP client configured for the service, and a
// login that tells whether the user belongs to the rating authority.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "certificates/catalogue.h"
#include "engine/errors.h"
#include "sources/http_client.h"

namespace qvr {

inline constexpr const char* DefaultRegistryKey = "\\Software\\KTR\\Scorer\\";
inline constexpr const char* NyxKeyName = "Nyx";
// The value of that key holding the service's base address, when the user chose one.
inline constexpr const char* AddressValueName = "Address";

// Where the service is and how to reach it. The base address ends with "/".
// The service refused a request with an HTTP status (a wrong password is 401). The kind stays
// "Exception", as the tool's scripts read it; windows say it in plain words (ServiceFailureText).
class ServiceRefusal : public Exception {
public:
    ServiceRefusal(int status, const std::string& message) : Exception(message), Status(status) {}
    const int Status;
};

// A service failure as a window tells the user: a refused password in plain words, anything
// else as its message.
std::string ServiceFailureText(const std::exception& error);

struct ServiceSettings {
    std::string BaseAddress = "https://nyx.ktr.example/";
    // Accepting every server certificate lets anyone on the network read the credentials; only
    // for a test server on this computer (loopback): other hosts' certificates are checked all
    // the same.
    bool AcceptAnyCertificate = false;
    HttpLimits Limits;

    // The defaults, then the address stored beside the credentials of the key (the default key
    // when empty), then QVR_SERVICE_URL and QVR_ACCEPT_ANY_CERTIFICATE=1. Raises when an address
    // breaks the rule of SetBaseAddress.
    static ServiceSettings Current(const std::string& ABaseRegKey = "");
    // QVR_ACCEPT_ANY_CERTIFICATE=1 is set.
    static bool AcceptAnyCertificateRequested();
    // Sets the base address, ending it with "/"; an address without a scheme is an https one. The
    // credentials go to the service whenever it asks, so the address must be https; plain http only
    // to a loopback test server (localhost, 127.x.x.x, [::1]). Raises EConvertError for any other
    // address and keeps the old one.
    void SetBaseAddress(std::string address);
    // The address stored beside the credentials of the key, as it was stored; nothing when none
    // is.
    static std::optional<std::string> StoredAddress(const std::string& ABaseRegKey = "");
    // Stores the base address beside the credentials, for Current(); raises when it cannot.
    void StoreAddress(const std::string& ABaseRegKey = "") const;
};

// One online download: a national authority, a VPP year and a certificate family.
struct TRMSCountry {
    std::string CountryId;
    int32_t VPPYear = 0;
    TCertFamily Family = famUnknown;
};

class TNyxConnection {
public:
    // ABaseRegKey empty: the default key path. Reads the stored credentials. The process holds
    // a password from here on: it writes no core dump any more.
    explicit TNyxConnection(const std::string& ABaseRegKey = "",
                            ServiceSettings settings = ServiceSettings::Current());
    // Wipes the password.
    ~TNyxConnection();
    TNyxConnection(const TNyxConnection&) = delete;
    TNyxConnection& operator=(const TNyxConnection&) = delete;

    // Stored credentials; anything unreadable leaves both empty.
    void ReadFromRegistry();
    // Nothing is written and nothing raised when the key cannot be opened: the result is false
    // and `reason` says why.
    bool SaveToRegistry(std::string* reason = nullptr);
    // Sets isKTR from the service's answer; every failure is raised as "It was not possible to
    // connect to the KTR Database." and the underlying message.
    void Login();
    // The same with Username and Password as they stand, without reading the stored ones: the
    // settings window tries what the user typed before storing it.
    void LoginAsEntered();

    HttpClient& HTTP() { return *FHTTP; }
    const ServiceSettings& Settings() const { return FSettings; }
    const std::string& BaseRegKey() const { return FBaseRegKey; }

    std::string Username;
    std::string Password;
    bool isKTR = false;

private:
    std::string FBaseRegKey;
    ServiceSettings FSettings;
    std::unique_ptr<HttpClient> FHTTP;
};

// "User NAME belongs to the rating authority." or "... does not belong ...", after a login.
std::string MembershipText(const std::string& user, bool isKTR);

// The stored form of a password: its length and its character codes as hexadecimal digits
// after 18 random ones, random digits up to 100 characters. Characters above code 255 cannot be
// stored (EConvertError).
std::string EncodePassword(const std::string& password);
// The password of a stored text; nothing when the text is not in the stored form.
std::optional<std::string> DecodePassword(const std::string& stored);

}  // namespace qvr
