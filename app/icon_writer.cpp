// Build step: writes the program's icon as PNG files for the desktop,
// `qvr_icon_writer FOLDER SIZE...` gives FOLDER/SIZExSIZE/apps/qvr-tester.png per size.
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "app/program_icon.h"

// Paths and fills alone need no application object, so no display either.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qvr_icon_writer FOLDER SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (size <= 0 || !QDir().mkpath(folder) ||
            !qvr::DrawProgramIcon(size).save(folder + "/qvr-tester.png")) {
            std::fprintf(stderr, "qvr_icon_writer: cannot write the %s pixel icon in %s\n", argv[i],
                         argv[1]);
            return 1;
        }
    }
    return 0;
}
