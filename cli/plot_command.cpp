// qvr plot: a boat's curve chart or polar diagram to a PNG file, without a display.
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <ostream>

#include "app/logic/course_angles.h"
#include "app/logic/zoom.h"
#include "certificates/extended_boat.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "engine/errors.h"
#include "plotting/curve_graphic.h"
#include "plotting/png_writer.h"
#include "plotting/polar_diagram.h"
#include "sources/collection_loader.h"

namespace qvr::cli {
namespace {

// Each side given to --size must lie between 1 and this; the pixel count is then checked on its
// own against kMaxPixels, so a size must pass both tests.
constexpr double kMaxSide = 20000;
constexpr long long kMaxPixels = TZoom::MaxArea;

// Fonts need a GUI application; the offscreen platform needs no display.
void EnsureGuiApplication() {
    // A second call, or a process that already has an application, keeps the one there; the
    // statics below are built only on the first call that gets past this line.
    if (QGuiApplication::instance()) return;
    // The final 0 keeps a platform the user already set in QT_QPA_PLATFORM.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt wants a private runtime folder; without a session it would warn and make this one.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // One folder per user id, e.g. uid 1000 gives /tmp/runtime-1000; the result of mkdir is
        // not checked, so a folder left by an earlier run is simply used.
        const std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
    // like the application, which lasts until the program exits.
    static int argc = 1;
    static char name[] = "qvr";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace

// Every argument is checked before Qt is touched: one FILE, exactly one of --curve and --polar,
// and -o, all reported as usage errors.
int PlotCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--boat", "--curve", "--size", "--velocity", "--twa", "-o"},
                    {"--polar", "--mirrored"});
    if (args.Positional().size() != 1) throw UsageError("plot needs exactly one FILE");
    // Equal means both or neither: --curve X --polar and a bare FILE both land here.
    if (args.Has("--curve") == args.Flag("--polar")) {
        throw UsageError("plot needs either --curve CODE or --polar");
    }
    if (!args.Has("-o")) throw UsageError("plot needs -o OUT.png");
    int width = 1000, height = 600;
    if (args.Has("--size")) {
        const std::string size = args.Value("--size");
        const size_t x = size.find('x');
        if (x == std::string::npos) throw UsageError("--size needs WxH");
        const double w = NumberArg("--size", size.substr(0, x));
        const double h = NumberArg("--size", size.substr(x + 1));
        // Written as a negation so that a value for which every comparison is false, such as NaN,
        // is refused as well.
        if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) {
            throw UsageError("--size: from 1x1 to 20000x20000 pixels");
        }
        // A fractional side is truncated: 800.7 gives 800.
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        // The drawing frame's own zoom cap: a larger picture takes gigabytes.
        const long long pixels = static_cast<long long>(width) * height;
        // For example 20000x20000 is 400000000 pixels; any count above kMaxPixels is refused with
        // the size and count in the message.
        if (pixels > kMaxPixels) {
            throw UsageError("--size: at most " + std::to_string(kMaxPixels) + " pixels (" +
                             std::to_string(width) + "x" + std::to_string(height) + " is " +
                             std::to_string(pixels) + ")");
        }
    }
    // The range is checked before the cast so the conversion to int cannot overflow; 2.5 becomes
    // boat 2.
    const double boat = NumberArg("--boat", args.Value("--boat", "1"));
    if (!(boat >= 1 && boat <= 1e9)) throw UsageError("--boat: a number from 1");
    const int boatNumber = static_cast<int>(boat);
    const std::string record = BoatRecordOf(args.Positional()[0], boatNumber);
    const std::string output = args.Value("-o");

    // Qt is started only after every argument and the boat record have been obtained.
    EnsureGuiApplication();
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dots per inch, as on screen
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);

    if (args.Flag("--polar")) {
        TQVRPolarDiagram diagram;
        diagram.LoadFromString(record);
        diagram.Mirrored = args.Flag("--mirrored");
        diagram.Canvas = &painter;
        diagram.SetDrawRect({0, 0, width, height});
        diagram.Draw();
        // --twa may be repeated; each angle is folded by FoldCourseAngle and drawn as one more
        // curve over the diagram.
        for (const std::string& twa : args.Values("--twa")) {
            diagram.DrawQVRCurve(FoldCourseAngle(NumberArg("--twa", twa)));
        }
        painter.end();
        WritePng(image, output);
    } else {
        // The chosen curve is copied into graphic.Curve, which owns it, while the source stays
        // with the boat.
        const auto boat = TQVRBoat::Create<TQVRBoat2>(record);
        const TQVRCurve* source = boat->FindCurve(args.Value("--curve"));
        // A missing curve is an Exception rather than a UsageError, so Run reports it without the
        // usage lines and with status 1.
        if (!source) throw Exception("The boat has no curve \"" + args.Value("--curve") + "\"");
        TQVRCurveGraphic graphic;
        graphic.Curve = std::make_unique<TQVRCurve>(*source);
        graphic.Title = boat->YachtName;
        graphic.SetDrawRect({0, 0, width, height});
        graphic.SetMargin(30);
        graphic.Canvas = &painter;
        // Without --velocity the value 0 is passed.
        graphic.Draw(0, 0, NumberArg("--velocity", args.Value("--velocity", "0")));
        graphic.SaveToPng(output);
        painter.end();
    }
    out << "Written " << output << "\n";
    return 0;
}

// The handler qvr-plot passes to Main: only plot runs here, and every other name goes on to
// HandOver.
int RunPlotCommand(const std::string& name, const std::vector<std::string>& args, std::istream& in,
                   std::ostream& out) {
    if (name == "plot") return PlotCommand(args, out);
    return HandOver(name, args, in, out);
}

}  // namespace qvr::cli
