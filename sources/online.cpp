// The online download of a certificate collection from the rating authority's web service.
#include <cstdio>

#include "engine/errors.h"
#include "sources/collection_loader.h"
#include "sources/service_connection.h"

namespace qvr {

std::string DownloadCollection(const TRMSCountry& C, const ReceiveDataEvent& OnReceiveData,
                               const ServiceSettings& settings) {
    TNyxConnection connection("", settings);
    connection.HTTP().SetOnReceiveData(OnReceiveData);
    const std::string url =
        settings.BaseAddress +
        "public/WPub.dll?action=DownRMS&ext=json&CountryId=" + HttpClient::Escape(C.CountryId) +
        "&VPPYear=" + std::to_string(C.VPPYear) +
        "&Family=" + HttpClient::Escape(FamilyCodes[C.Family]);
    HttpResponse response = connection.HTTP().Get(url);
    // The service answers a JSON collection. Anything else (an error page, a refusal) is no
    // collection: read as a line collection, a one-line page would load as an empty table.
    const size_t start = response.Body.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    if (response.Status == 401 && connection.Username.empty()) {
        throw Exception("The service asks for a user name and password, and none are stored");
    }
    if (response.Body.compare(start, 1, "{") != 0) {
        throw ServiceRefusal(response.Status,
                             "The service's answer (" + std::to_string(response.Status) + " " +
                                 response.StatusText + ") is not a certificate collection");
    }
    return std::move(response.Body);
}

void TDMRMS::LoadDataOnline(const TRMSCountry& C, DataTable& DataSet,
                            const ReceiveDataEvent& OnReceiveData,
                            const ServiceSettings& settings) {
    LoadData(DownloadCollection(C, OnReceiveData, settings), TextEncoding::UTF8, DataSet);
}

}  // namespace qvr
