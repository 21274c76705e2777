// The race editor's results actions as a race officer meets them: "Compare" on the example race
// and on a small fleet where a method cannot score, sorting by a method's column, the window
// brought forward for the same file, "Export results…" as CSV, HTML and PDF, "Print…" through the
// preview, and the failures that write nothing. With QVR_TEST_PICTURES set to a folder, the
// window's picture and the PDFs are left there to look at.
#include "app/results_actions.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/comparison_window.h"
#include "app/models/comparison_models.h"
#include "app/widgets/frozen_table_view.h"
#include "engine/race.h"
#include "results/method_comparison.h"
#include "results/published_results.h"
#include "results/results_file.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/model_texts.h"
#include "tests/app/test_files.h"
#include "tests/results/race_fixture.h"

namespace qvr {
namespace {

using testing::ColumnTexts;

using testing::Content;
using testing::Keep;

using testing::Boat;
using testing::Entry;
using testing::Without;

// The example race as shipped; init copies it into the temporary folder, and the first test
// compares that copy against this file to show that comparing leaves the race unchanged.
const QString kExampleRace = QStringLiteral(QVR_SOURCE_DIR "/examples/races/course.xml");

// Serialises the whole document with a two-space indent, so the text can be written out as a race
// file again.
std::string Xml(const pugi::xml_document& doc) {
    std::ostringstream xml;
    doc.save(xml, "  ");
    return xml.str();
}

// The race file as the editor leaves it after "Score".
std::string Scored(const QString& raceFile) {
    // The race is built on the document's root element and the same document is serialised after
    // Score, so whatever Score writes into that element ends up in the returned text.
    pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
    TQVRRace race(doc.document_element());
    race.Score();
    return Xml(doc);
}

// The comparison as the window shows it: without the methods a missing coefficient keeps from
// scoring, unless all are listed.
MethodComparison Reference(const QString& raceFile, bool all = false) {
    // Reads the file from disk on every call, so after a file is rewritten the reference matches
    // what the window now reads; pass all as true when the test has ticked the box that lists
    // every method.
    const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    return all ? c : WithoutCoefficientMissing(c);
}

// The published results of a scored race. The export test takes these as the expected content and
// compares each written CSV or HTML file against them byte for byte.
PublishedResults ReferenceResults(const QString& raceFile) {
    const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
    return ReadPublishedResults(doc.document_element());
}

// Linear search by id. The returned position is the method's row in the unsorted methods model and
// the index given to RankColumn. An unknown id calls qFatal, which stops the whole run, not just
// the current test.
size_t MethodIndex(const MethodComparison& c, const std::string& id) {
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        if (c.Methods[m].Id == id) return m;
    }
    qFatal("no method %s", id.c_str());
}

// Twelve boats, so that ranks run past 9; Zephyr (the fourth) has no finish and Ivory Gull (the
// seventh) no time-on-time factor for windward/leeward.
std::vector<Entry> Fleet() {
    // "merlin" is deliberately lower case, so the yacht-name sort shows whether letter case is
    // ignored.
    const char* names[] = {"Albatross",  "merlin", "Kestrel", "Zephyr",  "Osprey", "Heron",
                           "Ivory Gull", "Dunlin", "Curlew",  "Bittern", "Gannet", "Avocet"};
    std::vector<Entry> fleet;
    for (int i = 0; i < 12; ++i) {
        Entry e =
            Boat(i, i == 3 ? std::nullopt : std::optional<double>(3500 + 97 * ((i * 5) % 12)));
        e.boat.yachtName = names[i];
        // Removes only the windward/leeward factor, so every other method can still score Ivory
        // Gull.
        if (i == 6) e = Without(e, "TMF_Inshore");
        fleet.push_back(std::move(e));
    }
    return fleet;
}

// Reads one role from every row of a column. With ComparisonSortRole this returns the sort keys
// (numbers, or invalid for an empty cell) rather than the displayed text.
QVariantList ColumnValues(const QAbstractItemModel& model, int column, int role) {
    QVariantList values;
    for (int r = 0; r < model.rowCount(); ++r) values << model.index(r, column).data(role);
    return values;
}

// The column is scrolled into view first because sectionViewportPosition is measured in the
// header's viewport; a column off screen would give a point outside the header. The click lands in
// the middle of the section.
void ClickTitle(QTableView& view, QHeaderView* header, int column) {
    view.scrollTo(view.model()->index(0, column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The comparison window's parts, found by their names; the models are the views' own.
struct ComparisonParts {
    QLabel* heading;
    QTableView* methods;
    TFrozenTableView* boats;
    QCheckBox* allMethods;
    QAbstractItemModel* methodsOrder;  // the methods as shown
    QAbstractItemModel* methodsModel;  // the methods in the comparison's order
    // The boats as shown, through the view's sorting proxy.
    QAbstractItemModel* boatsOrder;
    // The boats unsorted; the tests use its row numbers as indexes into the comparison's Boats.
    QAbstractItemModel* boatsModel;
};

// Expects the view's model to be a QAbstractProxyModel; the source behind it is the model the
// proxy sorts.
QAbstractItemModel* SourceOf(const QAbstractItemView& view) {
    return qobject_cast<QAbstractProxyModel*>(view.model())->sourceModel();
}

// Finds each widget by its object name, so renaming a widget in the comparison window breaks every
// test that uses these parts.
ComparisonParts Parts(const TCompareMethods& window) {
    auto* methods = testing::Child<QTableView>(window, "methodsView");
    auto* boats = testing::Child<TFrozenTableView>(window, "boatsView");
    return {testing::Child<QLabel>(window, "headingLabel"),
            methods,
            boats,
            testing::Child<QCheckBox>(window, "allMethodsCheck"),
            methods->model(),
            SourceOf(*methods),
            boats->model(),
            SourceOf(*boats)};
}

}  // namespace

// Each test gets a new temporary folder holding three race files (the example, a scored copy and
// the twelve-boat fleet), new fake prompts and a shown MDI area. The tests then drive the window
// functions through these and check what the prompts recorded.
class ResultsActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Records the errors, error details, file requests, print previews and printed pages. It
    // answers file dialogs from the queued fileNames, and a null name stands for a cancelled
    // dialog.
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<QMdiArea> area;
    // Paths of the three race files written by init inside the temporary folder.
    QString race, scored, fleet;

    QString WriteFile(const QString& name, QByteArrayView content) {
        return testing::WriteFileIn(*dir, name, content);
    }
    // Returns null when OpenComparisonWindow opens nothing, for example on a missing or unreadable
    // file. The fixed size, inside the 1440 × 900 area, keeps the scroll checks and the saved
    // pictures the same from run to run.
    TCompareMethods* Compare(const QString& raceFile) {
        QMdiSubWindow* window = OpenComparisonWindow(*area, raceFile, *prompts);
        if (!window) return nullptr;
        window->resize(1400, 860);
        auto* compare = qobject_cast<TCompareMethods*>(window->widget());
        // Each model is checked once, for as long as the window lives.
        const ComparisonParts parts = Parts(*compare);
        // Each tester is parented to the window, so it is deleted with the window and checks every
        // change to the unsorted models until then.
        new QAbstractItemModelTester(
            parts.boatsModel, QAbstractItemModelTester::FailureReportingMode::QtTest, compare);
        new QAbstractItemModelTester(
            parts.methodsModel, QAbstractItemModelTester::FailureReportingMode::QtTest, compare);
        return compare;
    }

    // Ticks (or clears) the box under the methods, as the user does.
    static void ClickAllMethods(TCompareMethods& compare) {
        // The click needs a shown window; the point eight pixels from the left edge falls on the
        // check box's indicator.
        QVERIFY(QTest::qWaitForWindowExposed(&compare));
        QCheckBox* box = Parts(compare).allMethods;
        QVERIFY(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

private slots:
    // QtTest calls this before each test, so no test sees another test's files, answers or
    // windows. Replacing the folder pointer deletes the previous temporary folder.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        area = std::make_unique<QMdiArea>();
        area->resize(1440, 900);
        area->show();
        race = WriteFile("course.xml", Content(kExampleRace).toStdString());
        scored = WriteFile("scored.xml", Scored(race));
        fleet = WriteFile("fleet.xml", testing::RaceXml(Fleet()));
    }
    // The area is released first, which closes every window before the prompts that were passed to
    // the window functions go; the folder stays until the next init replaces it.
    void cleanup() {
        area.reset();
        prompts.reset();
    }

    void comparesTheExampleRace() {
        TCompareMethods* compare = Compare(race);
        QVERIFY(compare);
        const ComparisonParts p = Parts(*compare);
        QVERIFY(QTest::qWaitForWindowExposed(compare));
        QVERIFY(prompts->errors.isEmpty());
        // The title carries the path exactly as given to Compare.
        QCOMPARE(compare->windowTitle(), "Compare " + race);
        QCOMPARE(area->activeSubWindow()->widget(), compare);
        QVERIFY(p.heading->text().contains("Synthetic race 2"));
        // Opening a comparison must not change the race file.
        QCOMPARE(Content(race), Content(kExampleRace));

        // One row per method, in the comparison's order, each with its winner.
        const MethodComparison c = Reference(race);
        // Row positions in the shown methods equal the comparison's indexes only while the methods
        // view is unsorted, which the checks below rely on.
        QCOMPARE(p.methodsOrder->rowCount(), static_cast<int>(c.Methods.size()));
        QCOMPARE(ColumnTexts(*p.methodsOrder, ScoringMethodsModel::Label).first(), "M1");
        QCOMPARE(ColumnTexts(*p.methodsOrder, ScoringMethodsModel::Name).first(),
                 "As set: constructed course, common wind");
        const size_t tot = MethodIndex(c, "APHT");
        QCOMPARE(p.methodsOrder->index(int(tot), ScoringMethodsModel::Winner).data(),
                 "ESP 1002 Golden Dancer");
        QCOMPARE(p.methodsOrder->index(int(tot), ScoringMethodsModel::PlaceChanges).data(),
                 QString::number(*c.Methods[tot].PlaceChanges));

        // The boats in their places as set, the winner first with the module's corrected time.
        QStringList asSet;
        // Yacht names in order of their place in the race as set; the boats view opens sorted by
        // that rank, as the sort indicator checked below shows.
        for (size_t i : OrderByRank(c, MethodComparison::AsSet)) {
            asSet << QString::fromStdString(c.Boats[i].YachtName);
        }
        QCOMPARE(ColumnTexts(*p.boatsOrder, ComparedBoatsModel::YachtName), asSet);
        const int asSetRank = ComparedBoatsModel::RankColumn(MethodComparison::AsSet);
        QCOMPARE(ColumnTexts(*p.boatsOrder, asSetRank).first(), "1");
        // Each method has two columns, its rank and then its corrected time at rank + 1; here that
        // is the winner's corrected time under the race as set.
        QCOMPARE(p.boatsOrder->index(0, asSetRank + 1).data(), "01:20:31");
        QCOMPARE(p.boats->horizontalHeader()->sortIndicatorSection(), asSetRank);
        QCOMPARE(p.boatsModel->headerData(asSetRank, Qt::Horizontal), "M1\nRank");
        QCOMPARE(p.boatsModel->headerData(asSetRank + 1, Qt::Horizontal, Qt::ToolTipRole),
                 "As set: constructed course, common wind");

        // A rank that changes against the race as set is coloured, better green, worse red.
        int better = 0, worse = 0;
        // Walks the unsorted model so that row b is Boats[b] and each method m has its rank column
        // at RankColumn(m).
        for (size_t b = 0; b < c.Boats.size(); ++b) {
            for (size_t m = 0; m < c.Methods.size(); ++m) {
                const QVariant colour =
                    p.boatsModel->index(int(b), ComparedBoatsModel::RankColumn(m))
                        .data(Qt::BackgroundRole);
                const ComparedBoat& boat = c.Boats[b];
                if (!boat.ChangesPlace(m)) {
                    QVERIFY(!colour.isValid());
                    continue;
                }
                // A lower rank number is a better place; the comparison is against the first
                // method's rank.
                const bool gained = *boat.Outcomes[m].Rank < *boat.Outcomes[0].Rank;
                QCOMPARE(colour.value<QBrush>().color(),
                         QColor(gained ? kBetterPlace : kWorsePlace));
                (gained ? better : worse)++;
            }
        }
        // The example race must produce at least one gain and one loss, or the colour check would
        // cover only one colour.
        QVERIFY(better > 0 && worse > 0);
        // Rows are in as-set order, so the last row is the last boat of OrderByRank(c, 0).
        QCOMPARE(ColumnTexts(*p.boatsOrder, ComparedBoatsModel::Spread).last(),
                 QString::number(*c.Boats[OrderByRank(c, 0).back()].RankSpread));

        // Choosing a method brings its columns into sight beside the frozen boat names.
        p.methods->setCurrentIndex(p.methodsOrder->index(int(tot), 1));
        const QRect cell =
            p.boats->visualRect(p.boatsOrder->index(0, ComparedBoatsModel::RankColumn(tot)));
        QVERIFY(p.boats->horizontalScrollBar()->value() > 0);
        QVERIFY(cell.left() >= p.boats->FrozenWidth());
        QVERIFY(cell.right() <= p.boats->viewport()->width());
        // Scrolled back so the saved picture starts at the first method.
        p.boats->horizontalScrollBar()->setValue(0);
        Keep("compare.png", area->grab().toImage());
    }

    void sortsByAMethodOnItsNumbers() {
        TCompareMethods* compare = Compare(fleet);
        QVERIFY(compare);
        const ComparisonParts p = Parts(*compare);
        // Every method is listed, so indexes from Reference(fleet, true) match the columns.
        ClickAllMethods(*compare);
        const MethodComparison c = Reference(fleet, true);
        const size_t tod = MethodIndex(c, "ILCWA");
        const int rank = ComparedBoatsModel::RankColumn(tod);
        QHeaderView* titles = p.boats->horizontalHeader();
        // Zephyr has no rank and shows an empty cell, which is dropped so that only the eleven
        // ranks are compared.
        auto ranks = [&] {
            QStringList texts = ColumnTexts(*p.boatsOrder, rank);
            texts.removeAll("");
            return texts;
        };
        auto lastYacht = [&] {
            return ColumnTexts(*p.boatsOrder, ComparedBoatsModel::YachtName).last();
        };

        // Ranks as numbers, not as text ("10" after "9"); the boat without a finish last.
        ClickTitle(*p.boats, titles, rank);
        // Sorted as text, "10" and "11" would come right after "1"; numeric order places them
        // after "9".
        QCOMPARE(ranks(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
        QCOMPARE(lastYacht(), "Zephyr");
        QCOMPARE(titles->sortIndicatorSection(), rank);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
        ClickTitle(*p.boats, titles, rank);
        // In descending order too the boat without a finish stays last instead of moving to the
        // top.
        QCOMPARE(ranks(), (QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
        QCOMPARE(lastYacht(), "Zephyr");
        QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);

        // Corrected times by their seconds; yachts, on the frozen columns, ignoring letter case.
        ClickTitle(*p.boats, titles, rank + 1);
        // The last key is Zephyr's empty time; the other keys are seconds and must rise.
        QVariantList seconds = ColumnValues(*p.boatsOrder, rank + 1, ComparisonSortRole);
        QVERIFY(!seconds.takeLast().isValid());
        QVERIFY(std::is_sorted(
            seconds.begin(), seconds.end(),
            [](const QVariant& a, const QVariant& b) { return a.toDouble() < b.toDouble(); }));
        QHeaderView* frozenTitles = p.boats->FrozenView()->horizontalHeader();
        ClickTitle(*p.boats, frozenTitles, ComparedBoatsModel::YachtName);
        // Ignoring case gives Albatross, Avocet, Bittern, Curlew … Kestrel, merlin, Osprey,
        // Zephyr, with merlin tenth (index 9). A case-sensitive sort would put merlin after
        // Zephyr.
        QCOMPARE(ColumnTexts(*p.boatsOrder, ComparedBoatsModel::YachtName).mid(0, 4),
                 (QStringList{"Albatross", "Avocet", "Bittern", "Curlew"}));
        QCOMPARE(ColumnTexts(*p.boatsOrder, ComparedBoatsModel::YachtName).mid(9, 1),
                 QStringList{"merlin"});
        QCOMPARE(frozenTitles->sortIndicatorSection(), int(ComparedBoatsModel::YachtName));
        // Sorting from the frozen names also moves the indicator on the main header, so the two
        // headers agree.
        QCOMPARE(titles->sortIndicatorSection(), int(ComparedBoatsModel::YachtName));

        // The methods sort too: by places changed, the methods that cannot score last.
        QHeaderView* methodTitles = p.methods->horizontalHeader();
        ClickTitle(*p.methods, methodTitles, ScoringMethodsModel::PlaceChanges);
        QVariantList changes =
            ColumnValues(*p.methodsOrder, ScoringMethodsModel::PlaceChanges, ComparisonSortRole);
        // After sorting, the two last rows have no place-change key; the keys before them must
        // rise.
        QVERIFY(!changes.takeLast().isValid());
        QVERIFY(!changes.takeLast().isValid());  // the race as set
        QVERIFY(std::is_sorted(
            changes.begin(), changes.end(),
            [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); }));
    }

    void aMethodThatCannotScoreShowsItsReason() {
        TCompareMethods* compare = Compare(fleet);
        QVERIFY(compare);
        const ComparisonParts p = Parts(*compare);
        ClickAllMethods(*compare);
        const MethodComparison c = Reference(fleet, true);
        const size_t tot = MethodIndex(c, "TMF_Inshore");
        // Ivory Gull lacks only the windward/leeward factor, so this one method cannot score the
        // fleet.
        QVERIFY(!c.Methods[tot].Scored);
        const QString reason = QString::fromStdString(c.Methods[tot].Reason);
        QVERIFY2(reason.contains("Ivory Gull"), qPrintable(reason));

        // The unsorted model is used so the row number is the method's comparison index.
        const QModelIndex row = p.methodsModel->index(int(tot), ScoringMethodsModel::Reason);
        QCOMPARE(row.data(), reason);
        QCOMPARE(row.siblingAtColumn(ScoringMethodsModel::Winner).data(), QVariant());
        QCOMPARE(row.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
        const QModelIndex cell = p.boatsModel->index(0, ComparedBoatsModel::RankColumn(tot));
        // A method that cannot score shows a dash in each rank cell, explains why in the tooltip
        // and leaves its time cell empty.
        QCOMPARE(cell.data(), "\u2013");
        QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(reason));
        QCOMPARE(cell.siblingAtColumn(cell.column() + 1).data().toString(), "");
        // Zephyr, without a finish, is listed with the reason and without ranks.
        const QModelIndex zephyr = p.boatsModel->index(3, ComparedBoatsModel::Note);
        QCOMPARE(zephyr.data(), "no finish");
        QCOMPARE(zephyr.siblingAtColumn(ComparedBoatsModel::RankColumn(0)).data().toString(), "");
        QCOMPARE(zephyr.siblingAtColumn(ComparedBoatsModel::Elapsed).data().toString(), "");
        QCOMPARE(zephyr.siblingAtColumn(ComparedBoatsModel::Spread).data().toString(), "");
        p.methods->setCurrentIndex(p.methodsOrder->index(int(tot), 1));
        Keep("compare-fleet.png", area->grab().toImage());
    }

    // The methods a missing coefficient keeps from scoring are counted in one line under the
    // methods; ticking it lists them, as `qvr compare --all` does.
    void listsTheMethodsWithoutACoefficientOnRequest() {
        // The box starts unticked, and its label is the shared count text followed by "; list
        // them".
        TCompareMethods* compare = Compare(fleet);
        QVERIFY(compare);
        const ComparisonParts p = Parts(*compare);
        const MethodComparison all = Reference(fleet, true);
        const size_t missing = CoefficientMissingCount(all);
        QVERIFY(missing > 0);
        QVERIFY(p.allMethods->isVisible());
        QVERIFY(!p.allMethods->isChecked());
        QCOMPARE(p.allMethods->text(),
                 QString::fromStdString(CoefficientMissingText(missing)) + "; list them");
        const int shown = static_cast<int>(all.Methods.size() - missing);
        QCOMPARE(p.methodsOrder->rowCount(), shown);
        // The column where one more method's rank would start equals the column count, so hidden
        // methods have no columns.
        QCOMPARE(p.boatsModel->columnCount(), ComparedBoatsModel::RankColumn(shown));
        QVERIFY(!ColumnTexts(*p.methodsOrder, ScoringMethodsModel::Reason)
                     .join("\n")
                     .contains("coefficient"));

        ClickAllMethods(*compare);
        QVERIFY(p.allMethods->isChecked());
        QCOMPARE(p.methodsOrder->rowCount(), static_cast<int>(all.Methods.size()));
        QCOMPARE(p.boatsModel->columnCount(), ComparedBoatsModel::RankColumn(all.Methods.size()));
        QVERIFY(ColumnTexts(*p.methodsOrder, ScoringMethodsModel::Reason)
                    .join("\n")
                    .contains("no TMF_Inshore coefficient for"));
        Keep("compare-all.png", area->grab().toImage());

        // Clearing the box hides those methods again.
        ClickAllMethods(*compare);
        QCOMPARE(p.methodsOrder->rowCount(), shown);
    }

    void theSameFileBringsItsWindowForward() {
        // QPointer becomes null once the window is deleted, which the close check at the end
        // relies on.
        QPointer<TCompareMethods> compare = Compare(race);
        QVERIFY(compare);
        const ComparisonParts p = Parts(*compare);
        QVERIFY(Compare(fleet));
        QCOMPARE(area->subWindowList().size(), 2);

        // Opened again after the race changed on disk: the same window, with the race as it is.
        testing::WriteBytes(race, testing::RaceXml(Fleet()));
        // The same file under a different spelling ("./course.xml") finds the open window instead
        // of opening a second one, and the window rereads the file: it now shows the twelve fleet
        // boats.
        QCOMPARE(Compare(dir->filePath("./course.xml")), compare.data());
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(area->activeSubWindow()->widget(), compare.data());
        QCOMPARE(p.boatsOrder->rowCount(), 12);

        // A file that cannot be read now: the error, and the window keeps what it showed.
        testing::WriteBytes(race, "<race><legs>");
        QCOMPARE(OpenComparisonWindow(*area, race, *prompts), nullptr);
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].startsWith(race + ": XML parse error"),
                 qPrintable(prompts->errors[0]));
        QCOMPARE(prompts->errorDetails[0], "Exception: " + prompts->errors[0]);
        QCOMPARE(p.boatsOrder->rowCount(), 12);
        QCOMPARE(area->subWindowList().size(), 2);

        const QString missing = dir->filePath("missing.xml");
        QCOMPARE(OpenComparisonWindow(*area, missing, *prompts), nullptr);
        QCOMPARE(prompts->errors.last(), "File \"" + missing + "\" does not exist");
        QCOMPARE(area->subWindowList().size(), 2);

        // The sub-window is closed, and QTRY_VERIFY keeps the event loop running until the window
        // is actually deleted.
        compare->parentWidget()->close();
        QTRY_VERIFY(compare.isNull());
        QCOMPARE(area->subWindowList().size(), 1);
    }

    // Each row names the file the dialog returns and the format expected; the capitals row shows
    // the suffix is matched without regard to case.
    void exportsResults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("CSV") << "results.csv"
                             << "csv";
        QTest::newRow("HTML") << "results.html"
                              << "html";
        QTest::newRow("HTML, short suffix") << "results.htm"
                                            << "html";
        QTest::newRow("PDF, suffix in capitals") << "RESULTS.PDF"
                                                 << "pdf";
    }
    void exportsResults() {
        QFETCH(QString, name);
        QFETCH(QString, format);
        const QString output = dir->filePath(name);
        // An older file already sits at the target path, and the export must replace it entirely.
        testing::WriteBytes(output, "an older export");
        prompts->fileNames << output;
        ExportResults(area.get(), scored, *prompts);
        QCOMPARE(prompts->errors, QStringList());

        // Exactly one dialog is shown, and its filter offers all three formats.
        QCOMPARE(prompts->fileRequests.size(), size_t(1));
        const FileRequest& asked = prompts->fileRequests[0];
        QCOMPARE(asked.title, "Export results as...");
        for (const char* suffix : {"(*.csv)", "(*.html *.htm)", "(*.pdf)"}) {
            QVERIFY(asked.filter.contains(suffix));
        }
        const QByteArray written = Content(output);
        const PublishedResults results = ReferenceResults(scored);
        // CSV and HTML must match the results library's own text exactly; a PDF is checked only by
        // its start and end markers.
        if (format == "csv") QCOMPARE(written.toStdString(), ResultsCsv(results));
        if (format == "html") QCOMPARE(written.toStdString(), ResultsHtml(results));
        if (format == "pdf") {
            QVERIFY(written.startsWith("%PDF-"));
            QVERIFY(written.trimmed().endsWith("%%EOF"));
            Keep("results.pdf", written);
        }
        // The three races and the export; no temporary file is left beside them.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 4);
    }

    // A %1 in the expected error stands for the temporary folder. A failed write is matched only
    // by its prefix, because the system's reason follows it.
    void failuresWriteNothing_data() {
        QTest::addColumn<QString>("raceName");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("not scored") << "course.xml"
                                    << "results.csv"
                                    << "the race has not been scored";
        QTest::newRow("race file missing") << "missing.xml"
                                           << "results.csv"
                                           << "File \"%1/missing.xml\" does not exist";
        QTest::newRow("neither CSV, HTML nor PDF")
            << "scored.xml"
            << "results.txt"
            << "%1/results.txt: results are written as .csv, .html or .pdf files";
        QTest::newRow("the race file itself")
            << "scored.xml"
            << "scored.xml"
            << "%1/scored.xml: the results would replace the race file itself";
        QTest::newRow("no such folder") << "scored.xml"
                                        << "gone/results.csv"
                                        << "Cannot write \"%1/gone/results.csv\": ";
        // An empty answer is queued as a null name, which the fake dialog gives as a cancel; no
        // error is expected.
        QTest::newRow("cancelled") << "scored.xml"
                                   << ""
                                   << "";
    }
    void failuresWriteNothing() {
        QFETCH(QString, raceName);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        // The folder listing and the scored race are recorded first, so the test can show that
        // nothing was written or changed.
        const QStringList before = QDir(dir->path()).entryList(QDir::Files);
        const QByteArray scoredBefore = Content(scored);
        prompts->fileNames << (answer.isEmpty() ? QString() : dir->filePath(answer));
        ExportResults(area.get(), dir->filePath(raceName), *prompts);

        if (error.isEmpty()) {
            QCOMPARE(prompts->errors, QStringList());
        } else {
            QCOMPARE(prompts->errors.size(), 1);
            if (error.contains("%1")) error = error.arg(dir->path());
            QVERIFY2(prompts->errors[0].startsWith(error), qPrintable(prompts->errors[0]));
        }
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), before);
        QCOMPARE(Content(scored), scoredBefore);
        // A race that cannot be published is told before the user picks a name.
        QCOMPARE(prompts->fileRequests.size(), size_t(raceName == "scored.xml" ? 1 : 0));
    }

    void printsThroughThePreview() {
        PrintResults(area.get(), scored, *prompts);
        QCOMPARE(prompts->errors, QStringList());
        // The preview is titled after the race, and the printed pages come back as a PDF.
        QCOMPARE(prompts->printPreviews, QStringList{"Results of Synthetic race 2"});
        QVERIFY(prompts->printedPages.startsWith("%PDF-"));
        Keep("printed.pdf", prompts->printedPages);

        // An unscored race gives only an error with its details; no second preview is shown.
        PrintResults(area.get(), race, *prompts);
        QCOMPARE(prompts->errors, QStringList{"the race has not been scored"});
        QCOMPARE(prompts->errorDetails, QStringList{"Exception: the race has not been scored"});
        QCOMPARE(prompts->printPreviews.size(), 1);
    }
};

// Runs every private slot of the test class through QTest::qExec, which returns non-zero when any
// test fails.
int RunResultsActionsTests(int argc, char** argv) {
    ResultsActionsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "results_actions_test.moc"
