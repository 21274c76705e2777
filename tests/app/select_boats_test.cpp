// The boat selection dialog as a user meets it: its grid, toggling boats with a double click and
// the space key, keys that differ in letter case or repeat, the order after sorting, OK and Cancel
// through the real modal dialog, and what Ask() gives its caller.
#include "app/select_boats_dialog.h"

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/logic/boat_selection.h"
#include "app/models/boat_selection_model.h"
#include "app/user_prompts.h"
#include "engine/boat.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"

namespace qvr {
namespace {

using testing::Boat;
using testing::Child;
using testing::Shown;

// Rows 1 and 4 (from 0) are one boat: the same yacht name, sail number and identity number.
const std::vector<std::string>& Fleet() {
    static const std::vector<std::string> fleet = {
        Boat(0, "Kestrel"), Boat(1, "albatross"), Boat(2, "Zephyr"),
        Boat(3, "Merlin"),  Boat(1, "albatross"),
    };
    return fleet;
}

std::string KeyOf(const std::string& record) {
    const auto boat = TQVRBoat::Create(record);
    return BoatSelection::KeyOf(boat->YachtName, boat->SailNo, boat->BIN);
}

std::string Name(const std::string& record) { return TQVRBoat::Create(record)->YachtName; }

}  // namespace

class SelectBoatsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TSelectBoats> dialog;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> modelTesters;

    QString CollectionFile() {
        const QString path = dir->filePath("fleet.json");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        file.write(QByteArray::fromStdString(testing::Collection(Fleet())));
        return path;
    }
    QTableView* Grid() const { return Child<QTableView>(*dialog, "boatsView"); }
    // The grid's model under its search.
    QAbstractItemModel* Boats() const {
        return qobject_cast<QSortFilterProxyModel*>(Grid()->model())->sourceModel();
    }
    QLineEdit* Search() const { return Child<QLineEdit>(*dialog, "searchField"); }
    QString ShownText(int row, int column) const {
        return Grid()->model()->index(row, column).data().toString();
    }
    QPoint CellCentre(int row, int column) const {
        return Grid()->visualRect(Grid()->model()->index(row, column)).center();
    }
    void DoubleClick(int row) {
        // A double click comes after a click, as the window system sends it.
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(row, 2));
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(row, 2));
    }
    void PressSpace(int row) {
        Grid()->setCurrentIndex(Grid()->model()->index(row, 0));
        QTest::keyClick(Grid(), Qt::Key_Space);
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (const std::string& record : dialog->SelectedRMS()) names.push_back(Name(record));
        return names;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        dialog = std::make_unique<TSelectBoats>();
        for (QAbstractItemModel* model : {Grid()->model(), Boats()}) {
            modelTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
        dialog->Load(CollectionFile());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void cleanup() {
        modelTesters.clear();
        dialog.reset();
    }

    void gridColumnsAndTitles() {
        QCOMPARE(dialog->windowTitle(), "SelectBoats");
        QVERIFY(dialog->isModal());
        QStringList titles;
        for (int c = 0; c < Boats()->columnCount(); ++c) {
            titles << Boats()->headerData(c, Qt::Horizontal).toString();
            // Widths in characters: every column at least as wide as its characters of digits.
            const int width = BoatSelection::GridColumns()[static_cast<size_t>(c)].Width *
                              Grid()->fontMetrics().horizontalAdvance('0');
            QVERIFY(Grid()->columnWidth(c) >= width);
        }
        QCOMPARE(titles, (QStringList{"Selected", "SailNo", "Yacht Name", "Class", "Cert.Type",
                                      "IssueDate", "RefNo", "BIN"}));
        QCOMPARE(Boats()->rowCount(), static_cast<int>(Fleet().size()));
        QCOMPARE(ShownText(0, 2), "Kestrel");
        QVERIFY(Grid()->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(Child<QWidget>(*dialog, "buttonBar")->height(), 80);
    }

    void doubleClickAndSpaceToggle() {
        DoubleClick(0);
        QCOMPARE(ShownText(0, 0), "•");
        DoubleClick(0);
        QCOMPARE(ShownText(0, 0), "");
        QVERIFY(dialog->SelectedRMS().empty());

        PressSpace(2);
        QCOMPARE(ShownText(2, 0), "•");
        QCOMPARE(SelectedNames(), std::vector<std::string>{"Zephyr"});
        // The space is the dialog's: the grid does not move on to a boat starting with a blank.
        QCOMPARE(Grid()->currentIndex().row(), 2);
    }

    void selectedRowsAreSkyBlue() {
        PressSpace(2);
        Grid()->setCurrentIndex(Grid()->model()->index(0, 0));  // the current row is blue
        const QImage shown = Shown(Grid()->viewport());
        const QRect selected = Grid()->visualRect(Grid()->model()->index(2, 2));
        QCOMPARE(shown.pixelColor(selected.topRight() + QPoint(-4, 3)),
                 BoatSelectionModel::SelectedColour);
        const QRect plain = Grid()->visualRect(Grid()->model()->index(3, 2));
        QCOMPARE(shown.pixelColor(plain.topRight() + QPoint(-4, 3)), QColor(Qt::white));
    }

    void keysIgnoreLetterCase() {
        std::string key = KeyOf(Fleet()[3]);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        dialog->Mark([&](BoatSelection& boats) { boats.DoSelect(key); });
        QCOMPARE(ShownText(3, 0), "•");
        QCOMPARE(SelectedNames(), std::vector<std::string>{"Merlin"});
        QCOMPARE(Child<QLabel>(*dialog, "markedCount")->text(), "1 of 5 marked");
        // The same boat in another case unselects it.
        dialog->Mark([&](BoatSelection& boats) { boats.DoSelect(KeyOf(Fleet()[3])); });
        QVERIFY(dialog->SelectedRMS().empty());
    }

    void rowsOfOneBoatGoTogether() {
        PressSpace(4);
        QCOMPARE(ShownText(1, 0), "•");
        QCOMPARE(ShownText(4, 0), "•");
        QCOMPARE(dialog->SelectedRMS(), (std::vector<std::string>{Fleet()[1], Fleet()[4]}));
        DoubleClick(1);
        QVERIFY(dialog->SelectedRMS().empty());
    }

    void sortingByATitleOrdersTheRecords() {
        for (int row : {0, 2, 3}) PressSpace(row);
        QSignalSpy resets(Grid()->model(), &QAbstractItemModel::modelReset);
        QHeaderView* header = Grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
        QCOMPARE(resets.size(), 0);  // the rows moved; nothing was read again
        QCOMPARE(ShownText(0, 2), "albatross");
        QCOMPARE(SelectedNames(), (std::vector<std::string>{"Kestrel", "Merlin", "Zephyr"}));
        // The selection went with the boats: Zephyr is now the last row.
        QCOMPARE(ShownText(4, 2), "Zephyr");
        QCOMPARE(ShownText(4, 0), "•");
        // "Selected" has no column to sort by: the order stays.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QCOMPARE(ShownText(4, 2), "Zephyr");
        // Marking a boat leaves it where it is; a search hides marked boats but keeps them, in
        // the order sorted.
        PressSpace(0);
        QCOMPARE(ShownText(0, 2), "albatross");
        QTest::keyClicks(Search(), "zeph");
        QCOMPARE(Grid()->model()->rowCount(), 1);
        QCOMPARE(SelectedNames(), (std::vector<std::string>{"albatross", "albatross", "Kestrel",
                                                            "Merlin", "Zephyr"}));
    }

    void okAndCancelEndTheModalDialog_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Enter in the grid") << "enter" << true;
        QTest::newRow("closed") << "close" << false;
    }
    void okAndCancelEndTheModalDialog() {
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        dialog->hide();
        QTimer::singleShot(0, dialog.get(), [this, how] {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (how == "ok") {
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            } else if (how == "cancel") {
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            } else if (how == "escape") {
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            } else if (how == "enter") {
                Grid()->setFocus();
                QTest::keyClick(Grid(), Qt::Key_Return);
            } else {
                dialog->close();
            }
        });
        DialogPrompts prompts;
        QCOMPARE(prompts.RunDialog(*dialog), confirmed);
    }

    // The search shows the boats whose name, sail number or class holds the text; typing marks
    // nothing, space marks the boat found, and the count says how many are marked.
    void searchingAndCounting() {
        QLabel* count = dialog->findChild<QLabel*>("markedCount");
        QVERIFY(count);
        QCOMPARE(count->text(), "0 of 5 marked");
        QVERIFY(!Child<QLabel>(*dialog, "hintLine")->text().isEmpty());
        Search()->setFocus();
        QTest::keyClicks(Search(), "ALBA ");
        QCOMPARE(Grid()->model()->rowCount(), 2);
        QCOMPARE(ShownText(0, 2), "albatross");
        QCOMPARE(count->text(), "0 of 5 marked");
        PressSpace(1);
        QCOMPARE(count->text(), "2 of 5 marked");  // both rows of that boat
        Search()->clear();
        QCOMPARE(Grid()->model()->rowCount(), 5);
        QCOMPARE(SelectedNames(), (std::vector<std::string>{"albatross", "albatross"}));
        QTest::keyClicks(Search(), "nothing like it");
        QCOMPARE(Grid()->model()->rowCount(), 0);
        QTest::keyClick(Grid(), Qt::Key_Space);
        QCOMPARE(count->text(), "2 of 5 marked");
    }

    void aFileThatDoesNotLoadKeepsTheRows() {
        QVERIFY_THROWS_EXCEPTION(std::exception, dialog->Load(dir->filePath("missing.json")));
        QCOMPARE(Boats()->rowCount(), static_cast<int>(Fleet().size()));
    }

    // The caller gets the marked boats' records in the grid's order when the user confirms, and
    // nothing when they cancel; the boats it marks start marked.
    void askGivesTheMarkedBoats_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void askGivesTheMarkedBoats() {
        QFETCH(bool, confirm);
        FakePrompts prompts;
        QStringList marked;
        prompts.pickBoats = [&](TSelectBoats& shown) {
            QTableView* grid = Child<QTableView>(shown, "boatsView");
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                marked << grid->model()->index(r, 0).data().toString();
            }
            grid->setCurrentIndex(grid->model()->index(3, 0));
            QTest::keyClick(grid, Qt::Key_Space);  // Merlin
            return confirm;
        };
        const auto chosen =
            TSelectBoats::Ask(nullptr, prompts, CollectionFile(),
                              [](BoatSelection& boats) { boats.DoSelect(KeyOf(Fleet()[2])); });
        QCOMPARE(prompts.dialogs, QStringList{"SelectBoats"});
        QCOMPARE(marked, (QStringList{"", "", "•", "", ""}));
        QCOMPARE(chosen.has_value(), confirm);
        if (confirm) QCOMPARE(*chosen, (std::vector<std::string>{Fleet()[2], Fleet()[3]}));
    }

    void askWithAFileThatDoesNotLoadShowsNoDialog() {
        FakePrompts prompts;
        QVERIFY_THROWS_EXCEPTION(
            std::exception, TSelectBoats::Ask(nullptr, prompts, dir->filePath("missing.json")));
        QVERIFY(prompts.dialogs.isEmpty());
    }
};

int RunSelectBoatsTests(int argc, char** argv) {
    SelectBoatsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "select_boats_test.moc"
