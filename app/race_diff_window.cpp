/*
 * Builds a window comparing two race files: the constructor reads both and keeps only their
 * comparison, and Fill turns that into table rows, first the differing fields, then legs and then
 * boats found in only one file. SetTake installs the taking callback and its filter and refills,
 * so Take buttons appear only once it has been called. A button hands its FieldDifference to the
 * callback and, when that reports success, disables itself and turns its row green. Row colours
 * tell the kind: yellow for a differing value, pink for a leg or boat only one file has.
 */
#include "app/race_diff_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/widgets/named.h"
#include "results/race_diff.h"
#include "results/results_file.h"

namespace qvr {
namespace {

const QColor kDiffers(255, 243, 176);
const QColor kOnlyInOne(255, 214, 214);
const QColor kTaken(214, 240, 214);

// The order matches the header labels set in CreateDifferencesView; ColumnCount, last, gives the
// count of 6.
enum Column { Where, Field, ThisFile, OtherFile, Seconds, TakeButton, ColumnCount };

}  // namespace

TRaceDifferences::TRaceDifferences(const QString& raceFile, const QString& otherFile,
                                   QWidget* parent)
    : QWidget(parent),
      FDifference([&] {
          // encodeName turns the file name into the file system's local 8-bit encoding for the
          // reading function.
          const pugi::xml_document a = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
          const pugi::xml_document b = ReadRaceFile(QFile::encodeName(otherFile).toStdString());
          return std::make_unique<RaceDifference>(
              CompareRaces(a.document_element(), b.document_element()));
      }()),
      heading_(Named(new QLabel(this), "headingLabel")),
      differencesView_(Named(new QTableWidget(this), "differencesView")),
      fileName_(raceFile),
      otherFile_(otherFile) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Compare %1 with %2")
                       .arg(QFileInfo(raceFile).fileName(), QFileInfo(otherFile).fileName()));
    heading_->setWordWrap(true);
    CreateDifferencesView();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(differencesView_, 1);
    Fill();
}

void TRaceDifferences::CreateDifferencesView() {
    differencesView_->setColumnCount(ColumnCount);
    differencesView_->setHorizontalHeaderLabels({tr("Where"), tr("Field"), tr("This file"),
                                                 tr("Other file"), tr("Difference (s)"),
                                                 QString()});
    differencesView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differencesView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    differencesView_->verticalHeader()->hide();
    // The last section, the Take column, gets whatever width is left.
    differencesView_->horizontalHeader()->setStretchLastSection(true);
}

TRaceDifferences::~TRaceDifferences() = default;

QSize TRaceDifferences::sizeHint() const { return {1000, 520}; }

void TRaceDifferences::SetTake(Take take, std::function<bool(const FieldDifference&)> canTake) {
    take_ = std::move(take);
    canTake_ = std::move(canTake);
    Fill();
}

void TRaceDifferences::Fill() {
    const RaceDifference& d = *FDifference;
    heading_->setText(d.Same() ? tr("The two files give the same race.")
                               : tr("This file: %1\nOther file: %2").arg(fileName_, otherFile_));
    // Clearing first lets Fill run again from SetTake without duplicating rows.
    differencesView_->setRowCount(0);
    // Appends a row with one item per given cell, all in one colour, and returns its index so a
    // button can be placed in it; the Take column never gets an item, only a widget.
    const auto add = [this](const QStringList& cells, const QColor& colour) {
        const int row = differencesView_->rowCount();
        differencesView_->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(colour);
            if (c == Seconds) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            differencesView_->setItem(row, c, item);
        }
        return row;
    };
    const QLocale locale;
    for (const FieldDifference& f : d.Fields) {
        // For the "rms" field the values themselves are not shown: the row says the certificate
        // differs and leaves the other file's cell empty.
        const bool certificate = f.Field == "rms";
        const QString none = tr("(none)");
        const QString a = certificate   ? tr("certificate differs")
                          : f.A.empty() ? none
                                        : QString::fromStdString(f.A);
        const QString b = certificate   ? QString()
                          : f.B.empty() ? none
                                        : QString::fromStdString(f.B);
        // The difference in seconds shows three decimals in the user's locale, 1.5 reading "1.500"
        // or "1,500"; with no Seconds the cell stays empty.
        const int row = add({QString::fromStdString(f.Where), QString::fromStdString(f.Field), a, b,
                             f.Seconds ? locale.toString(*f.Seconds, 'f', 3) : QString()},
                            kDiffers);
        // A button appears only when both callbacks are set and canTake accepts this difference.
        if (!take_ || !canTake_ || !canTake_(f)) continue;
        auto* button = new QPushButton(tr("Take"), differencesView_);
        button->setObjectName(QStringLiteral("take%1").arg(row));
        button->setToolTip(tr("Put the other file's value into this race"));
        differencesView_->setCellWidget(row, TakeButton, button);
        // The lambda copies the difference and the row, so a click acts after Fill's loop has
        // moved on; a take that returns false leaves the row and button as they were.
        connect(button, &QPushButton::clicked, this, [this, f, row, button] {
            if (!take_(f)) return;
            button->setEnabled(false);
            button->setText(tr("Taken"));
            // Only the columns before TakeButton hold items, so the recolouring stops there.
            for (int c = 0; c < TakeButton; ++c)
                differencesView_->item(row, c)->setBackground(kTaken);
        });
    }
    for (size_t leg : d.LegsOnlyInA) {
        // Legs are counted from zero in the comparison and shown from one: leg index 0 reads "leg
        // 1".
        add({tr("leg %1").arg(leg + 1), QString(), tr("only in this file"), QString(), QString()},
            kOnlyInOne);
    }
    for (size_t leg : d.LegsOnlyInB) {
        add({tr("leg %1").arg(leg + 1), QString(), QString(), tr("only in the other file"),
             QString()},
            kOnlyInOne);
    }
    for (const BoatOnlyInOne& b : d.OnlyInA) {
        add({QString::fromStdString(b.Label), tr("boat"), tr("only in this file"), QString(),
             QString()},
            kOnlyInOne);
    }
    for (const BoatOnlyInOne& b : d.OnlyInB) {
        add({QString::fromStdString(b.Label), tr("boat"), QString(), tr("only in the other file"),
             QString()},
            kOnlyInOne);
    }
    differencesView_->resizeColumnsToContents();
}

}  // namespace qvr
