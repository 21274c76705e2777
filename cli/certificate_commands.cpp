// qvr export, qvr types, qvr coefs: the catalogue and the extended boat's text exports.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "certificates/extended_boat.h"
#include "certificates/polar_files.h"
#include "certificates/scoring_types.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "sources/collection_loader.h"

namespace qvr::cli {

std::string RecordText(const std::string& path, InputKind kind) {
    std::string text = DecodeText(ReadInputFile(path, kind), TDMRMS::EncodingFor(path));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The record text of the Nth boat (from 1) of a collection, or of a file holding one record.
std::string BoatRecord(const std::string& path, int n) {
    // Decoded, trailing line breaks dropped; a collection's lines are measured one by one.
    const std::string text = RecordText(path, InputKind::Collection);
    // A text counts as a collection when it starts with '{' and holds an "rms" key, or when it
    // does not start with '{' and spans more than one line; a lone JSON object without that key is
    // one record.
    const bool collection =
        (text.rfind('{', 0) == 0 && text.find("\"rms\"") != std::string::npos) ||
        (text.rfind('{', 0) != 0 && text.find('\n') != std::string::npos);
    if (!collection) {
        // A single record can only be asked for as boat 1.
        if (n != 1) throw UsageError("--boat: " + path + " holds one certificate");
        return text;
    }
    // The text is read and decoded once; the loader reads it as it stands.
    DataTable boats(TDMRMS::BoatColumns());
    // The table must be writable for the loader to add rows.
    boats.SetReadOnly(false);
    try {
        TDMRMS::LoadData(text, TextEncoding::UTF8, boats);
    } catch (const Exception& e) {
        // Loader errors are prefixed with the file path so the user knows which input failed.
        throw Exception(path + ": " + e.Message());
    }
    // n is counted from 1, so boat 3 of a five-row collection reads row index 2.
    if (n < 1 || static_cast<size_t>(n) > boats.RowCount()) {
        throw UsageError("--boat: " + path + " holds " + std::to_string(boats.RowCount()) +
                         " certificates");
    }
    return boats.Text(static_cast<size_t>(n - 1), boats.ColumnIndex("RMS"));
}

int BoatNumberArg(const Args& args) {
    const double boat = NumberArg("--boat", args.Value("--boat", "1"));
    // The negated test also rejects NaN; the upper bound keeps the cast to int in range, and a
    // fraction such as 2.7 is truncated to boat 2.
    if (!(boat >= 1 && boat <= 1e9)) throw UsageError("--boat: a number from 1");
    return static_cast<int>(boat);
}

namespace {

// export polar: the boat's polar for a routing program, to a file (atomically) or the output.
int ExportPolar(const Args& args, std::ostream& out) {
    // Value returns an empty name when --format is absent, and the error message tells that case
    // apart from an unknown name.
    const std::string name = args.Value("--format");
    const std::optional<PolarFileFormat> format = PolarFileFormatNamed(name);
    if (!format) {
        throw UsageError(args.Has("--format") ? "--format: unknown polar format " + name
                                              : "export polar needs --format");
    }
    const auto boat =
        TQVRBoat::Create<TQVRBoat2>(BoatRecord(args.Positional()[1], BoatNumberArg(args)));
    const std::string text = WritePolarFile(MakeBoatPolarTable(*boat), *format);
    if (args.Has("-o")) {
        // With -o the polar goes to the named file through WriteFileAtomically; without it, to the
        // output stream.
        WriteFileAtomically(args.Value("-o"), text);
    } else {
        out << text;
    }
    return 0;
}

}  // namespace

int ExportCommand(const std::vector<std::string>& argv, std::ostream& out) {
    // --low-wind, --boat, --format and -o take values; --id is the only flag.
    const Args args(argv, {"--low-wind", "--boat", "--format", "-o"}, {"--id"});
    const auto& pos = args.Positional();
    if (pos.size() != 2 || (pos[0] != "curves" && pos[0] != "expedition" && pos[0] != "polar")) {
        throw UsageError("export needs curves FILE, expedition FILE or polar FILE");
    }
    if (pos[0] == "polar") return ExportPolar(args, out);
    const auto boat = TQVRBoat::Create<TQVRBoat2>(RecordText(pos[1]));
    if (pos[0] == "curves") {
        std::string text = boat->CurvesToString();
        // The table's rows end in a bare carriage return; on a terminal that would print every
        // row over the last, so there they become line breaks.
        if (&out == &std::cout && isatty(STDOUT_FILENO)) {
            std::replace(text.begin(), text.end(), '\r', '\n');
            text += '\n';
        }
        out << text;
        return 0;
    }
    // Both stay 0 when --low-wind is not given.
    double lowWS = 0, origin = 0;
    if (args.Has("--low-wind")) {
        const std::string value = args.Value("--low-wind");
        // The value is split at its first colon, so "4:2" gives lowWS 4 and origin 2; each part
        // must parse as a number.
        const size_t colon = value.find(':');
        if (colon == std::string::npos) throw UsageError("--low-wind needs LOWWS:ORIGIN");
        lowWS = NumberArg("--low-wind", value.substr(0, colon));
        origin = NumberArg("--low-wind", value.substr(colon + 1));
    }
    out << boat->ToExpedition(args.Flag("--id"), lowWS, origin);
    return 0;
}

int TypesCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--country"}, {});
    if (!args.Positional().empty()) throw UsageError("types takes no FILE");
    const std::string country = args.Value("--country");
    // Indexed by the type's Origin, so the order must match the order of its values.
    static const char* const kOrigins[] = {"certificate", "construction", "manual",
                                           "weather routing"};
    out << "Display name\tCountry\tKind\tFile code\tOrigin\tFamilies\n";
    for (const TScoringType& t : ScoringTypes()) {
        // With --country, only types whose CountryId matches are listed, compared through
        // SameText.
        if (args.Has("--country") && !SameText(t.CountryId, country)) continue;
        std::string families;
        // Each family the type contains, from famKTR through famNS, adds its code to a
        // comma-separated list.
        for (int f = famKTR; f <= famNS; ++f) {
            if (!t.Families.Contains(static_cast<TCertFamily>(f))) continue;
            if (!families.empty()) families += ',';
            families += FamilyCodes[static_cast<size_t>(f)];
        }
        out << t.DisplayName() << '\t' << t.CountryId << '\t' << ScoringKindNames[t.Kind] << '\t'
            << t.FileCode << '\t' << kOrigins[t.Origin] << '\t' << families << '\n';
    }
    return 0;
}

int CoefsCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {}, {});
    if (args.Positional().size() != 1) throw UsageError("coefs needs exactly one FILE");
    // Prints the coefficients of the one record read from FILE.
    out << TQVRBoat::Create<TQVRBoat2>(RecordText(args.Positional()[0]))->CoefsToString();
    return 0;
}

}  // namespace qvr::cli
