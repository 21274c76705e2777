#include "sources/collection_loader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/json.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "sources/collection_check.h"
#include "sources/collection_stream.h"
#include "sources/record_fields.h"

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

    // The same from a plain record's own members, which are what the boat would hold.
    DataTable::Row Fill(const DataTable& table, const RecordFields& record,
                        std::string rmsText) const {
        using F = RecordFields;
        DataTable::Row row = table.NewRow();
        auto set = [&](int column, Cell value) {
            if (column >= 0) table.Set(row, column, std::move(value));
        };
        set(bin, record.Text(F::BIN));
        set(natAuth, record.Text(F::NatAuth));
        set(yachtName, record.Text(F::YachtName));
        set(sailNo, record.Text(F::SailNo));
        set(certType, record.Text(F::CType));
        set(issueDate, record.IssueDateTime());
        set(refNo, record.Text(F::RefNo));
        set(yClass, record.Text(F::YClass));
        set(rms, std::move(rmsText));
        return row;
    }

    int bin, natAuth, yachtName, sailNo, certType, issueDate, refNo, yClass, rms;
};

// JSON text without the blanks between its tokens; strings stay as they are.
std::string WithoutBlanks(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size()) {
                out += json[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

// Reads a JSON collection in one pass without holding its whole tree. The members of each
// element of the "rms" array are gathered as they stream past; a plain record fills its row from
// them, and its own text, when compact, becomes the row's record text. Any other record is read
// again from its text with a whole boat, which fills the row or says why the record cannot be read.
// Rows wait until the whole text has parsed, so that text which is not JSON adds none; after a
// record that cannot be read the rest is only checked for syntax.
class CollectionHandler {
public:
    CollectionHandler(const DataTable& table, CollectionStream& stream, TCollectionCheck* check)
        : table_(table), filler_(table), stream_(stream), check_(check) {}

    bool Null() { return inRecord_ ? record_.Null() : Scalar(); }
    bool Bool(bool b) { return inRecord_ ? record_.Bool(b) : Scalar(); }
    bool Int(int i) { return inRecord_ ? record_.Int(i) : Scalar(); }
    bool Uint(unsigned u) { return inRecord_ ? record_.Uint(u) : Scalar(); }
    bool Int64(int64_t i) { return inRecord_ ? record_.Int64(i) : Scalar(); }
    bool Uint64(uint64_t u) { return inRecord_ ? record_.Uint64(u) : Scalar(); }
    bool Double(double x) { return inRecord_ ? record_.Double(x) : Scalar(); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        return inRecord_ ? record_.RawNumber(s, n, copy) : Scalar();
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) {
        return inRecord_ ? record_.String(s, n, copy) : Scalar();
    }

    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        if (inRecord_) return record_.Key(s, n, copy);
        if (depth_ == 1) expectRms_ = !rmsSeen_ && std::string_view(s, n) == "rms";
        return true;
    }

    bool StartObject() {
        if (!Deeper()) return false;
        if (inRecord_) return record_.StartObject();
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        if (depth_ == 1 && expectRms_) return Reject("\"rms\" is not an array");
        if (InRmsElement()) {
            ++records_;
            if (!error_) {
                inRecord_ = true;
                stream_.StartCapture();  // the reader stands after the brace
                record_.Start(stream_, check_ ? check_->Code() : std::string());
                return true;
            }
        }
        ++depth_;
        return true;
    }

    bool EndObject(rapidjson::SizeType members) {
        --nesting_;
        if (inRecord_) {
            record_.EndObject(members);
            if (record_.Done()) FinishRecord();
            return true;
        }
        --depth_;
        return true;
    }

    bool StartArray() {
        if (!Deeper()) return false;
        if (inRecord_) return record_.StartArray();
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
        if (inRecord_) return record_.EndArray(elements);
        if (inRms_ && depth_ == 2) inRms_ = false;
        --depth_;
        return true;
    }

    bool RmsSeen() const { return rmsSeen_; }
    const std::optional<std::string>& Rejection() const { return rejection_; }
    const std::optional<std::string>& RecordError() const { return error_; }
    std::vector<DataTable::Row>& Rows() { return rows_; }

private:
    bool Scalar() {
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
        inRecord_ = false;
        const size_t row = rows_.size();
        if (stream_.Captured().size() > MaxRecordBytes) {
            stream_.TakeCaptured();
            error_ = "Exception: record " + std::to_string(records_) + " is larger than " +
                     SizeText(MaxRecordBytes);
            return;
        }
        // A record written compactly is kept as it stands; any other is written compactly.
        const bool compact = stream_.CapturedCompact();
        if (record_.Plain() && compact) {
            std::string text = stream_.TakeCaptured();
            if (check_) {
                if (check_->Code().empty() || record_.FirstMemberIsRms()) {
                    check_->CheckText(row, text);
                } else {
                    check_->CheckFields(row, record_);
                }
            }
            rows_.push_back(filler_.Fill(table_, record_, std::move(text)));
            return;
        }
        // The text is read as a record text is: numbers exactly, and numbers in text members
        // as written. A record written with blanks is kept without them, everything else as
        // written, so that reading it back gives the same boat whatever the file's layout.
        std::string text = stream_.TakeCaptured();
        if (!compact) text = WithoutBlanks(text);
        try {
            std::string parsed = text;  // parsed in place; the document refers to it
            rapidjson::Document doc;
            JsonNumberTexts numbers;
            ParseJson(parsed, doc, &numbers);
            TQVRBoat2 boat;
            boat.SetFromParsedJSON(doc, numbers);
            if (check_) check_->CheckText(row, text);
            rows_.push_back(filler_.Fill(table_, boat, std::move(text)));
        } catch (const std::exception& e) {
            error_ =
                "record " + std::to_string(records_) + ": " + DescribeError(e) + " reading " + text;
        }
    }

    const DataTable& table_;
    RowFiller filler_;
    CollectionStream& stream_;
    TCollectionCheck* check_;
    RecordFields record_;
    bool inRecord_ = false;
    int depth_ = 0;    // open containers outside the record being read
    int nesting_ = 0;  // all open containers
    bool expectRms_ = false, rmsSeen_ = false, inRms_ = false;
    int records_ = 0;
    std::vector<DataTable::Row> rows_;
    std::optional<std::string> rejection_;
    std::optional<std::string> error_;
};

void LoadJsonCollection(CollectionStream& stream, DataTable& table, TCollectionCheck* check) {
    CollectionHandler handler(table, stream, check);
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

// Lines 2 to the last, ending in CR LF, LF or CR; the first line is a header.
void LoadLineCollection(std::string_view text, DataTable& table, TCollectionCheck* check) {
    const RowFiller filler(table);
    size_t start = 0, number = 0, rows = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(start, end - start);
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        // A blank line holds no certificate; it is not a boat without data.
        if (++number == 1 || Trim(line).empty()) continue;
        try {
            const auto boat = TQVRBoat::Create<TQVRBoat2>(line);
            if (check) check->CheckBoat(rows, *boat);
            table.Append(filler.Fill(table, *boat, std::string(line)));
            ++rows;
        } catch (const Exception& e) {
            throw Exception("line " + std::to_string(number) + ": " + e.Message());
        }
    }
}

// Decides the layout on the first character: "{" a JSON collection, anything else lines.
void LoadText(const std::string& text, DataTable& table, TCollectionCheck* check) {
    // Certificates are text: a NUL byte means a file of some other kind.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        throw Exception("The certificate collection holds binary data (a NUL byte at offset " +
                        std::to_string(nul) + ")");
    }
    if (text.empty()) throw Exception("The certificate collection is empty");
    if (text.front() == '\n' || text.front() == '\r') {
        throw Exception("The first line of the certificate collection is empty");
    }
    // A JSON array would pass for a line collection whose lines are all header.
    if (text.front() == '[') throw Exception("The certificate collection is not a JSON object");
    if (text.front() == '{') {
        CollectionStream stream(text);
        LoadJsonCollection(stream, table, check);
    } else {
        LoadLineCollection(text, table, check);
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
    LoadText(DecodeText(std::move(Bytes), Encoding), DataSet, nullptr);
}

void TDMRMS::LoadData(std::istream& Stream, TextEncoding Encoding, DataTable& DataSet) {
    Stream.seekg(0);
    std::ostringstream bytes;
    bytes << Stream.rdbuf();
    LoadData(bytes.str(), Encoding, DataSet);
}

void TDMRMS::LoadData(const std::string& Filename, DataTable& DataSet, TCollectionCheck* Check) {
    // A JSON collection in a regular file is read as it streams from the file, never held whole.
    // Anything else is read whole under the input rules (a pipe is read, a folder or device
    // refused, no line beyond the record limit).
    struct stat file {};
    const bool streamed = EncodingFor(Filename) == TextEncoding::UTF8 &&
                          stat(Filename.c_str(), &file) == 0 && S_ISREG(file.st_mode);
    if (!streamed) {
        std::string bytes = ReadInputFile(Filename, InputKind::Collection);
        try {
            LoadText(DecodeText(std::move(bytes), EncodingFor(Filename)), DataSet, Check);
        } catch (const Exception& e) {
            throw Exception(Filename + ": " + e.Message());
        }
        return;
    }
    const int fd = open(Filename.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception("Cannot open file \"" + Filename + "\": " + std::strerror(errno));
    CollectionStream stream(fd, Filename);
    try {
        stream.SkipByteOrderMark();
        if (!stream.AtEnd() && stream.Peek() == '{') {
            LoadJsonCollection(stream, DataSet, Check);
        } else {
            // Not an object: a text with another byte-order mark, or no collection at all.
            LoadText(DecodeText(stream.Rest(), TextEncoding::UTF8), DataSet, Check);
        }
    } catch (const Exception& e) {
        throw Exception(Filename + ": " + e.Message());
    }
}

void TDMRMS::LoadRMS(const std::string& Filename, TCollectionCheck* Check) {
    FBoats.Clear();
    FBoats.SetReadOnly(false);
    try {
        LoadData(Filename, FBoats, Check);
    } catch (...) {
        FBoats.SetReadOnly(true);
        throw;
    }
    FBoats.SetReadOnly(true);
    FRMS = Filename;
    FBoats.First();
}

}  // namespace qvr
