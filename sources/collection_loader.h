// TDMRMS, the collection loader: certificate collections into a certificate table: a JSON
// collection ({"rms": [records]}) or a line collection (a header line, then one legacy fixed-width
// or one-line JSON record per line). One row per boat: display columns, and the record's complete
// text in "RMS", from which any window rebuilds the boat. A plain JSON record fills the columns
// from its own members; any other record is read through TQVRBoat2 only to fill them.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "sources/encoding.h"
#include "sources/http_client.h"
#include "sources/service_connection.h"
#include "sources/table.h"

namespace qvr {

// The body of an online collection download; raises when the answer is not a JSON collection,
// saying so when the service asked for credentials and none are stored.
std::string DownloadCollection(const TRMSCountry& C, const ReceiveDataEvent& OnReceiveData,
                               const ServiceSettings& settings);

class TCollectionCheck;

class TDMRMS {
public:
    TDMRMS();

    // The certificate table's columns: SailNo, YachtName, YClass, CertType, IssueDate, RMS,
    // RefNo, BIN.
    static std::vector<Column> BoatColumns();

    // Replaces the table's rows with the file's records. On success RMS() becomes the file name
    // and the cursor stands on the first row; on failure the rows read before the failing record
    // stay, RMS() keeps its value and the cursor does not move. The table is read-only after.
    // A curve check given runs on every record as it is read.
    void LoadRMS(const std::string& Filename, TCollectionCheck* Check = nullptr);

    // Appends the file's records to a table with (some of) the certificate columns: ".json" names
    // are read as UTF-8, other names by their byte-order mark, else as Windows-1252. Errors name
    // the file. A JSON collection is read from the file as it is parsed, never held whole.
    static void LoadData(const std::string& Filename, DataTable& DataSet,
                         TCollectionCheck* Check = nullptr);
    // The same for the bytes of a collection, read with the given encoding; errors say which
    // line or record failed.
    static void LoadData(std::string Bytes, TextEncoding Encoding, DataTable& DataSet);
    static void LoadData(std::istream& Stream, TextEncoding Encoding, DataTable& DataSet);
    // How a file of that name is read: ".json" names as UTF-8, others by byte-order mark.
    static TextEncoding EncodingFor(const std::string& Filename);
    // Downloads the collection of a country, VPP year and family from the web service and
    // appends its records; OnReceiveData follows the download and may abort it. An answer that
    // is not a JSON collection fails and appends nothing.
    static void LoadDataOnline(const TRMSCountry& C, DataTable& DataSet,
                               const ReceiveDataEvent& OnReceiveData,
                               const ServiceSettings& settings = ServiceSettings::Current());

    const std::string& RMS() const { return FRMS; }
    DataTable& Boats() { return FBoats; }
    const DataTable& Boats() const { return FBoats; }

private:
    std::string FRMS;
    DataTable FBoats;
};

}  // namespace qvr
