// qvr curve: one performance curve of one certificate record, its spline and implied winds.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <ostream>

#include "certificates/extended_boat.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"
#include "engine/utf8.h"

namespace qvr::cli {
namespace {

// The outcome of one --implied value: the requested boat speed, then either the wind found (ok
// true) or the described failure (ok false, with wind left at 0).
struct Implied {
    double velocity;
    bool ok;
    double wind;
    std::string error;
};

}  // namespace

// --code is required, while --at and --implied may each be repeated. The record is read through
// RecordText, and a code the boat lacks raises. A failing curve check does not end the command:
// its message becomes the reported check result.
int CurveCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--code", "--at", "--implied"}, {"--json"});
    if (args.Positional().size() != 1) throw UsageError("curve needs exactly one FILE");
    if (!args.Has("--code")) throw UsageError("curve needs --code CODE");
    const std::string code = args.Value("--code");

    const auto boat = TQVRBoat::Create<TQVRBoat2>(RecordText(args.Positional()[0]));
    const TQVRCurve* curve = boat->FindCurve(code);
    if (!curve) throw Exception("The boat has no curve \"" + code + "\"");

    // This stays "ok" unless Check raises, in which case it takes the exception's what() text,
    // shown as the Check line or the "check" field.
    std::string check = "ok";
    try {
        curve->Check();
    } catch (const std::exception& e) {
        check = e.what();
    }
    std::vector<std::pair<double, double>> at;
    // Each --at value must parse as a number. Every velocity is computed before anything is
    // printed, so a bad wind ends the command without a partial report.
    for (const std::string& w : args.Values("--at")) {
        const double wind = NumberArg("--at", w);
        const double velocity = curve->InterpolateVelocity(wind);
        // Far outside the curve the spline runs off to infinity; a speed it cannot give is an
        // error, not an "INF" to print.
        if (!std::isfinite(velocity)) {
            try {
                // Finite is called only for the exception it raises. That exception gets the wind
                // appended and is rethrown with `throw;`, which passes on the amended object
                // itself.
                Finite(velocity);
            } catch (Exception& e) {
                e.Amend(": the velocity at " + FloatToStr(wind) + " kn");
                throw;
            }
        }
        at.emplace_back(wind, velocity);
    }
    std::vector<Implied> implied;
    for (const std::string& v : args.Values("--implied")) {
        const double velocity = NumberArg("--implied", v);
        // Unlike a bad --at value, a speed whose wind cannot be found does not end the command.
        // The failure's "<kind>: <message>" text is kept and printed in place of the wind.
        try {
            implied.push_back({velocity, true, curve->ApproximateWind(velocity), {}});
        } catch (const std::exception& e) {
            implied.push_back({velocity, false, 0, DescribeError(e)});
        }
    }

    if (args.Flag("--json")) {
        JsonOut json;
        auto& w = json.writer;
        w.StartObject();
        w.Key("fileCode");
        json.String(curve->FileCode());
        w.Key("windSpeeds");
        w.StartArray();
        for (int ws : curve->WindSpeeds()) w.Int(ws);
        w.EndArray();
        w.Key("allowances");
        w.StartArray();
        for (double h : curve->GetArray()) json.Number(h);
        w.EndArray();
        w.Key("fixed");
        w.Bool(curve->Fixed());
        w.Key("monotonic");
        w.Bool(curve->Monotonic());
        w.Key("check");
        json.String(check);
        w.Key("at");
        w.StartArray();
        for (const auto& [wind, velocity] : at) {
            w.StartObject();
            w.Key("wind");
            json.Number(wind);
            w.Key("velocity");
            json.Number(velocity);
            w.EndObject();
        }
        w.EndArray();
        w.Key("implied");
        w.StartArray();
        for (const Implied& i : implied) {
            w.StartObject();
            w.Key("velocity");
            json.Number(i.velocity);
            if (i.ok) {
                w.Key("wind");
                json.Number(i.wind);
            } else {
                w.Key("error");
                json.String(i.error);
            }
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        out << json.Text() << "\n";
        return 0;
    }

    // The names come from the certificate: on a terminal their control characters could act.
    out << TerminalText("Curve " + curve->FileCode() + " of " + boat->YachtName + " (" +
                        boat->SailNo + ")")
        << "\n";
    out << "  wind (kn)   allowance (s/NM)   velocity (kn)\n";
    // One row per curve point: wind with 0 decimals in 11 columns, allowance with 3 decimals in
    // 19, and velocity with 5 decimals in 16, lining up under the header above.
    for (int i = 0; i < curve->Count(); ++i) {
        out << FormatFixed(curve->WindSpeeds()[static_cast<size_t>(i)], 0, 11)
            << FormatFixed(curve->Handicaps(i), 3, 19) << FormatFixed(curve->Velocities(i), 5, 16)
            << "\n";
    }
    out << "Fixed: " << (curve->Fixed() ? "yes" : "no") << "\n";
    out << "Monotonic: " << (curve->Monotonic() ? "yes" : "no") << "\n";
    out << "Check: " << check << "\n";
    for (const auto& [wind, velocity] : at) {
        out << "Velocity at " << FloatToStr(wind) << " kn: " << FloatToStr(velocity) << " kn\n";
    }
    for (const Implied& i : implied) {
        out << "Implied wind of " << FloatToStr(i.velocity)
            << " kn: " << (i.ok ? FloatToStr(i.wind) + " kn" : i.error) << "\n";
    }
    return 0;
}

}  // namespace qvr::cli
