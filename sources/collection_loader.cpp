#include "sources/collection_loader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/json.h"
#include "engine/numfmt.h"
#include "engine/text.h"

namespace qvr {
namespace {

// The columns a record fills, looked up once per load; -1 where the table has no such column.
struct RowFiller {
    explicit RowFiller(const DataTable& table)
        : bin(table.ColumnIndex("BIN")),
          natAuth(table.ColumnIndex("NatAuth")),
          yachtName(table.ColumnIndex("YachtName")),
          sailNo(table.ColumnIndex("SailNo")),
          certType(table.ColumnIndex("CertType")),
          issueDate(table.ColumnIndex("IssueDate")),
          refNo(table.ColumnIndex("RefNo")),
          yClass(table.ColumnIndex("YClass")),
          rms(table.ColumnIndex("RMS")) {}

    DataTable::Row Fill(const DataTable& table, const TQVRBoat2& boat, std::string rmsText) const {
        DataTable::Row row = table.NewRow();
        auto set = [&](int column, Cell value) {
            if (column >= 0) table.Set(row, column, std::move(value));
        };
        set(bin, boat.BIN);
        set(natAuth, boat.NatAuth);
        set(yachtName, boat.YachtName);
        set(sailNo, boat.SailNo);
        set(certType, boat.CType);
        set(issueDate, boat.IssueDate);
        set(refNo, boat.RefNo);
        set(yClass, boat.YClass);
        set(rms, std::move(rmsText));
        return row;
    }

    int bin, natAuth, yachtName, sailNo, certType, issueDate, refNo, yClass, rms;
};

// Reads a JSON collection in one pass without holding its whole tree: the events of each
// element of the "rms" array build that record alone, which is read, written back as compact
// text and dropped. Rows wait until the whole text has parsed, so that text which is not JSON
// adds none; after a record that cannot be read the rest is only checked for syntax.
class CollectionHandler {
public:
    CollectionHandler(const DataTable& table, std::string_view text,
                      const rapidjson::StringStream& stream)
        : table_(table), filler_(table), text_(text), stream_(stream) {}

    bool Null() {
        return Scalar([](auto& d) { return d.Null(); });
    }
    bool Bool(bool b) {
        return Scalar([b](auto& d) { return d.Bool(b); });
    }
    bool Int(int i) {
        return Scalar([i](auto& d) { return d.Int(i); });
    }
    bool Uint(unsigned u) {
        return Scalar([u](auto& d) { return d.Uint(u); });
    }
    bool Int64(int64_t i) {
        return Scalar([i](auto& d) { return d.Int64(i); });
    }
    bool Uint64(uint64_t u) {
        return Scalar([u](auto& d) { return d.Uint64(u); });
    }
    bool Double(double x) {
        return Scalar([x](auto& d) { return d.Double(x); });
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        return Scalar([=](auto& d) { return d.RawNumber(s, n, copy); });
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) {
        return Scalar([=](auto& d) { return d.String(s, n, copy); });
    }

    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        if (recordDepth_ > 0) return doc_.Key(s, n, copy);
        if (depth_ == 1) expectRms_ = !rmsSeen_ && std::string_view(s, n) == "rms";
        return true;
    }

    bool StartObject() {
        if (!Deeper()) return false;
        if (recordDepth_ > 0) {
            ++recordDepth_;
            return doc_.StartObject();
        }
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        if (depth_ == 1 && expectRms_) return Reject("\"rms\" is not an array");
        if (InRmsElement()) {
            ++records_;
            if (!error_) {
                doc_.SetNull();
                doc_.GetAllocator().Clear();
                recordDepth_ = 1;
                recordStart_ = stream_.Tell() - 1;  // the reader stands after the brace
                return doc_.StartObject();
            }
        }
        ++depth_;
        return true;
    }

    bool EndObject(rapidjson::SizeType members) {
        --nesting_;
        if (recordDepth_ > 0) {
            doc_.EndObject(members);
            if (--recordDepth_ == 0) FinishRecord();
            return true;
        }
        --depth_;
        return true;
    }

    bool StartArray() {
        if (!Deeper()) return false;
        if (recordDepth_ > 0) {
            ++recordDepth_;
            return doc_.StartArray();
        }
        if (depth_ == 0) return Reject("The certificate collection is not a JSON object");
        if (depth_ == 1 && expectRms_) {
            expectRms_ = false;
            rmsSeen_ = inRms_ = true;
            depth_ = 2;
            return true;
        }
        if (InRmsElement()) NotAnObject();
        ++depth_;
        return true;
    }

    bool EndArray(rapidjson::SizeType elements) {
        --nesting_;
        if (recordDepth_ > 0) {
            --recordDepth_;
            return doc_.EndArray(elements);
        }
        if (inRms_ && depth_ == 2) inRms_ = false;
        --depth_;
        return true;
    }

    bool RmsSeen() const { return rmsSeen_; }
    const std::optional<std::string>& Rejection() const { return rejection_; }
    const std::optional<std::string>& RecordError() const { return error_; }
    std::vector<DataTable::Row>& Rows() { return rows_; }

private:
    template <class F>
    bool Scalar(F forward) {
        if (recordDepth_ > 0) return forward(doc_);
        if (depth_ == 0) return Reject("The certificate collection is not a JSON object");
        if (depth_ == 1) {
            if (expectRms_) return Reject("\"rms\" is not an array");
            return true;
        }
        if (InRmsElement()) NotAnObject();
        return true;
    }

    bool InRmsElement() const { return inRms_ && depth_ == 2; }

    // Stops the parse before it goes one level too deep; the reader stands after the bracket.
    bool Deeper() {
        if (++nesting_ <= MaxJsonNesting) return true;
        return Reject(JsonTooDeep(stream_.Tell() - 1));
    }

    bool Reject(const std::string& message) {
        rejection_ = message;
        return false;
    }

    void NotAnObject() {
        ++records_;
        if (!error_) {
            error_ = "Exception: record " + std::to_string(records_) + " is not a JSON object";
        }
    }

    void FinishRecord() {
        auto done = [](rapidjson::Document&) { return true; };
        doc_.Populate(done);
        // A record written compactly is kept as it stands; any other is written compactly.
        const std::string_view source = text_.substr(recordStart_, stream_.Tell() - recordStart_);
        if (source.size() > MaxRecordBytes) {
            error_ = "Exception: record " + std::to_string(records_) + " is larger than " +
                     SizeText(MaxRecordBytes);
            return;
        }
        std::string compact;
        if (IsCompact(source)) {
            compact.assign(source);
        } else {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            doc_.Accept(writer);
            compact.assign(buffer.GetString(), buffer.GetSize());
        }
        try {
            TQVRBoat2 boat;
            boat.SetFromJSON(doc_);
            rows_.push_back(filler_.Fill(table_, boat, std::move(compact)));
        } catch (const std::exception& e) {
            error_ = "record " + std::to_string(records_) + ": " + DescribeError(e) + " reading " +
                     compact;
        }
    }

    // No blank or control character outside the strings. Strings are skipped from quote to
    // quote: records are mostly numbers, and this runs over every byte of a collection.
    static bool IsCompact(std::string_view json) {
        const char* p = json.data();
        const char* const end = p + json.size();
        while (p < end) {
            while (p < end && *p != '"') {
                if (static_cast<unsigned char>(*p) <= ' ') return false;
                ++p;
            }
            if (p == end) return true;
            ++p;
            for (;;) {  // to the closing quote, one not preceded by an odd run of backslashes
                const auto* q = static_cast<const char*>(std::memchr(p, '"', end - p));
                if (!q) return true;
                size_t backslashes = 0;
                while (q - backslashes > p && q[-1 - static_cast<long>(backslashes)] == '\\') {
                    ++backslashes;
                }
                p = q + 1;
                if (backslashes % 2 == 0) break;
            }
        }
        return true;
    }

    const DataTable& table_;
    RowFiller filler_;
    std::string_view text_;
    const rapidjson::StringStream& stream_;
    size_t recordStart_ = 0;
    rapidjson::Document doc_;
    int depth_ = 0;        // open containers outside the record being built
    int recordDepth_ = 0;  // open containers of the record being built; 0 when none
    int nesting_ = 0;      // all open containers
    bool expectRms_ = false, rmsSeen_ = false, inRms_ = false;
    int records_ = 0;
    std::vector<DataTable::Row> rows_;
    std::optional<std::string> rejection_;
    std::optional<std::string> error_;
};

void LoadJsonCollection(const std::string& text, DataTable& table) {
    rapidjson::StringStream stream(text.c_str());
    CollectionHandler handler(table, text, stream);
    rapidjson::Reader reader;
    reader.Parse<kJsonParseFlags>(stream, handler);
    if (handler.Rejection()) throw Exception(*handler.Rejection());
    if (reader.HasParseError()) {
        throw Exception(std::string("Invalid JSON at offset ") +
                        std::to_string(reader.GetErrorOffset()) + ": " +
                        rapidjson::GetParseError_En(reader.GetParseErrorCode()));
    }
    if (!handler.RmsSeen()) throw Exception("The certificate collection has no \"rms\" array");
    for (auto& row : handler.Rows()) table.Append(std::move(row));
    if (handler.RecordError()) throw Exception(*handler.RecordError());
}

// Lines end in CR LF, LF or CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

void LoadLineCollection(const std::vector<std::string_view>& lines, DataTable& table) {
    const RowFiller filler(table);
    for (size_t i = 1; i < lines.size(); ++i) {
        // A blank line holds no certificate; it is not a boat without data.
        if (Trim(lines[i]).empty()) continue;
        try {
            const auto boat = TQVRBoat::Create<TQVRBoat2>(lines[i]);
            table.Append(filler.Fill(table, *boat, std::string(lines[i])));
        } catch (const Exception& e) {
            throw Exception("line " + std::to_string(i + 1) + ": " + e.Message());
        }
    }
}

}  // namespace

TDMRMS::TDMRMS() : FBoats(BoatColumns()) {}

TextEncoding TDMRMS::EncodingFor(const std::string& Filename) {
    const bool json = Filename.size() >= 5 &&
                      SameText(std::string_view(Filename).substr(Filename.size() - 5), ".json");
    return json ? TextEncoding::UTF8 : TextEncoding::Auto;
}

std::vector<Column> TDMRMS::BoatColumns() {
    using T = ColumnType;
    return {
        {"SailNo", T::WideText, 50, "", 11, false, false},
        {"YachtName", T::WideText, 50, "Yacht Name", 18, false, false},
        {"YClass", T::WideText, 20, "Class", 20, false, false},
        {"CertType", T::Text8, 8, "Cert.Type", 8, true, false},
        {"IssueDate", T::DateTime, 0, "", 18, true, false},
        // The record text is kept whole: a record cut to the column's 8000 characters could not
        // be read again.
        {"RMS", T::WideText, 8000, "", 0, false, true},
        {"RefNo", T::Text8, 11, "", 12, false, false},
        {"BIN", T::Text8, 50, "", 8, false, false},
    };
}

void TDMRMS::LoadData(std::string Bytes, TextEncoding Encoding, DataTable& DataSet) {
    const std::string text = DecodeText(std::move(Bytes), Encoding);
    // Certificates are text: a NUL byte means a file of some other kind.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        throw Exception("The certificate collection holds binary data (a NUL byte at offset " +
                        std::to_string(nul) + ")");
    }
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty()) throw Exception("The certificate collection is empty");
    if (lines.front().empty())
        throw Exception("The first line of the certificate collection is empty");
    // A JSON array would pass for a line collection whose lines are all header.
    if (lines.front().front() == '[') {
        throw Exception("The certificate collection is not a JSON object");
    }
    if (lines.front().front() == '{') {
        LoadJsonCollection(text, DataSet);
    } else {
        LoadLineCollection(lines, DataSet);
    }
}

void TDMRMS::LoadData(std::istream& Stream, TextEncoding Encoding, DataTable& DataSet) {
    Stream.seekg(0);
    std::ostringstream bytes;
    bytes << Stream.rdbuf();
    LoadData(bytes.str(), Encoding, DataSet);
}

void TDMRMS::LoadData(const std::string& Filename, DataTable& DataSet) {
    std::string bytes = ReadInputFile(Filename, InputKind::Collection);
    try {
        LoadData(std::move(bytes), EncodingFor(Filename), DataSet);
    } catch (const Exception& e) {
        throw Exception(Filename + ": " + e.Message());
    }
}

void TDMRMS::LoadRMS(const std::string& Filename) {
    FBoats.Clear();
    FBoats.SetReadOnly(false);
    try {
        LoadData(Filename, FBoats);
    } catch (...) {
        FBoats.SetReadOnly(true);
        throw;
    }
    FBoats.SetReadOnly(true);
    FRMS = Filename;
    FBoats.First();
}

}  // namespace qvr
