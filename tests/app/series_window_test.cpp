// The series window as a race officer meets it: File > New Series, races added, moved and taken
// out, the discard rule typed in, the results sorted with the names in sight, a race opened
// from the list and scored in its editor (the series follows), a race changed on disk, Export
// results… and Print…, and the series among the recent files. With QVR_TEST_PICTURES set to a
// folder, the window's picture is left there to look at.
#include "app/series_window.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "app/main_window.h"
#include "app/models/comparison_models.h"
#include "app/models/series_results_model.h"
#include "app/race_editor.h"
#include "app/widgets/frozen_table_view.h"
#include "results/published_series.h"
#include "results/series.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/model_texts.h"
#include "tests/app/test_files.h"

namespace qvr {
namespace {

using testing::ColumnTexts;

using testing::Content;
using testing::Keep;

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList Items(const QListWidget& list) {
    QStringList texts;
    for (int r = 0; r < list.count(); ++r) texts << list.item(r)->text();
    return texts;
}

void ClickTitle(QTableView& view, int column) {
    QHeaderView* header = view.horizontalHeader();
    view.scrollTo(view.model()->index(0, column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The series window's parts, found by their names; the results' models are the view's own.
struct SeriesParts {
    QLabel* heading;
    QListWidget* raceList;
    QLineEdit* discards;
    QLabel* problem;
    TFrozenTableView* resultsView;
    QAbstractItemModel* resultsOrder;  // the results as shown
    QAbstractItemModel* resultsModel;  // in the series' order
    QAction* addRace;
    QAction* removeRace;
    QAction* raceUp;
    QAction* exportResults;
    QAction* printResults;
};

SeriesParts Parts(const TSeriesWindow& series) {
    auto* view = testing::Child<TFrozenTableView>(series, "resultsView");
    return {testing::Child<QLabel>(series, "headingLabel"),
            testing::Child<QListWidget>(series, "raceList"),
            testing::Child<QLineEdit>(series, "discardsField"),
            testing::Child<QLabel>(series, "problemLabel"),
            view,
            view->model(),
            qobject_cast<QAbstractProxyModel*>(view->model())->sourceModel(),
            testing::Child<QAction>(series, "addRaceAction"),
            testing::Child<QAction>(series, "removeRaceAction"),
            testing::Child<QAction>(series, "raceUpAction"),
            testing::Child<QAction>(series, "exportResultsAction"),
            testing::Child<QAction>(series, "printResultsAction")};
}

}  // namespace

class SeriesWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<Tfmain> window;
    QString course, legwinds, predefined;

    // A copy of an example race, free to be changed and scored.
    QString ExampleRace(const QString& name) {
        QFile example(QStringLiteral(QVR_SOURCE_DIR "/examples/races/") + name);
        if (!example.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(name));
        return testing::WriteFileIn(*dir, "races/" + name, example.readAll());
    }
    // File > New Series, then Add race… for each race.
    TSeriesWindow* NewSeries(const QStringList& races) {
        prompts->fileNames << dir->filePath("autumn");
        testing::Child<QAction>(*window, "newSeriesAction")->trigger();
        auto* series = qobject_cast<TSeriesWindow*>(window->MdiArea()->activeSubWindow()->widget());
        if (!series) return nullptr;
        const SeriesParts p = Parts(*series);
        new QAbstractItemModelTester(
            p.resultsModel, QAbstractItemModelTester::FailureReportingMode::QtTest, series);
        series->parentWidget()->resize(1300, 560);
        for (const QString& race : races) {
            prompts->fileNames << race;
            p.addRace->trigger();
        }
        return series;
    }
    // The scores shown in one race's column, by sail number.
    QMap<QString, QString> RaceColumn(TSeriesWindow& series, size_t race) {
        QMap<QString, QString> scores;
        const QAbstractItemModel& m = *Parts(series).resultsOrder;
        for (int r = 0; r < m.rowCount(); ++r) {
            scores[m.index(r, SeriesResultsModel::SailNo).data().toString()] =
                m.index(r, SeriesResultsModel::FirstRace + int(race)).data().toString();
        }
        return scores;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        course = ExampleRace("course.xml");
        legwinds = ExampleRace("legwinds.xml");
        predefined = ExampleRace("predefined.xml");
        window = std::make_unique<Tfmain>(*prompts, dir->filePath("recent.txt"),
                                          dir->filePath("info.txt"));
        window->resize(1400, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        prompts.reset();
    }

    void buildsASeriesAndScoresIt() {
        TSeriesWindow* series = NewSeries({course, legwinds, predefined});
        QVERIFY(series);
        const SeriesParts p = Parts(*series);
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        const QString file = dir->filePath("autumn.qvrseries");
        QCOMPARE(series->FileName(), file);
        QCOMPARE(series->windowTitle(), "Series " + file);
        QCOMPARE(Items(*p.raceList), (QStringList{"R1  Synthetic race 2 (races/course.xml)",
                                                  "R2  Synthetic race 2 (races/legwinds.xml)",
                                                  "R3  Synthetic race 2 (races/predefined.xml)"}));
        QVERIFY(p.heading->text().contains("3 races sailed"));

        // What the window shows is what the tool publishes, rank by rank.
        const SeriesResults expected = ScoreSeriesFile(Local(file));
        QCOMPARE(p.resultsOrder->rowCount(), int(expected.Boats.size()));
        for (int r = 0; r < int(expected.Boats.size()); ++r) {
            const SeriesBoat& b = expected.Boats[size_t(r)];
            QCOMPARE(p.resultsOrder->index(r, SeriesResultsModel::SailNo).data().toString(),
                     QString::fromStdString(b.SailNo));
            QCOMPARE(p.resultsOrder->index(r, SeriesResultsModel::FirstRace + 1).data().toString(),
                     QString::fromStdString(ScoreText(b.Scores[1])));
        }
        QCOMPARE(p.resultsModel->headerData(SeriesResultsModel::FirstRace, Qt::Horizontal,
                                            Qt::ToolTipRole),
                 "Synthetic race 2 (races/course.xml)");

        // The discard rule, typed in: a discarded score is shown in parentheses and greyed.
        p.discards->setFocus();
        p.discards->selectAll();
        QTest::keyClicks(p.discards, "3:1");
        QTest::keyClick(p.discards, Qt::Key_Return);
        QVERIFY(Content(file).contains("\"3\": 1"));
        QVERIFY(p.heading->text().contains("1 discard from 3 races sailed"));
        int discarded = 0;
        for (int r = 0; r < p.resultsOrder->rowCount(); ++r) {
            for (int race = 0; race < 3; ++race) {
                const QModelIndex cell =
                    p.resultsOrder->index(r, SeriesResultsModel::FirstRace + race);
                if (!cell.data().toString().startsWith('(')) continue;
                ++discarded;
                QVERIFY(cell.data(Qt::ForegroundRole).isValid());
            }
        }
        QCOMPARE(discarded, p.resultsOrder->rowCount());
        Keep("series.png", window->grab().toImage());

        // A rule that is no rule is refused and the file stays as it was.
        const QByteArray before = Content(file);
        p.discards->selectAll();
        QTest::keyClicks(p.discards, "3:3");
        QTest::keyClick(p.discards, Qt::Key_Return);
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY(prompts->errors.first().contains("a boat must keep at least one score"));
        QCOMPARE(Content(file), before);
        QCOMPARE(p.discards->text(), "3:1");

        // Sorted by a race's points, then back by rank; rank, sail number and yacht stay in sight.
        QCOMPARE(p.resultsView->FrozenColumns(), 3);
        ClickTitle(*p.resultsView, SeriesResultsModel::FirstRace + 1);
        QStringList points = ColumnTexts(*p.resultsOrder, SeriesResultsModel::FirstRace + 1);
        for (QString& p : points) p.remove('(').remove(')');
        QCOMPARE(points.first(), "1");
        QCOMPARE(points.last(), "8");
        ClickTitle(*p.resultsView, SeriesResultsModel::Rank);
        QCOMPARE(ColumnTexts(*p.resultsOrder, SeriesResultsModel::Rank).first(), "1");

        // Reordered: R3 becomes R2; and taken out again, its file untouched.
        p.raceList->setCurrentRow(2);
        p.raceUp->trigger();
        QCOMPARE(series->Definition().Races,
                 (std::vector<std::string>{"races/course.xml", "races/predefined.xml",
                                           "races/legwinds.xml"}));
        QCOMPARE(p.raceList->currentRow(), 1);
        const QByteArray predefinedBytes = Content(predefined);
        prompts->yesNoAnswers = {true};
        p.removeRace->trigger();
        QCOMPARE(prompts->questions.last(),
                 "Take race R2 (races/predefined.xml) out of the series? Its file stays.");
        QCOMPARE(series->Definition().Races.size(), size_t(2));
        QCOMPARE(p.resultsModel->columnCount(), SeriesResultsModel::FirstRace + 2 + 2);
        QCOMPARE(Content(predefined), predefinedBytes);

        // The same race twice is refused.
        prompts->fileNames << course;
        p.addRace->trigger();
        QVERIFY(prompts->errors.last().contains("is in the series already"));
        QCOMPARE(series->Definition().Races.size(), size_t(2));
    }

    void followsItsRacesOnDisk() {
        TSeriesWindow* series = NewSeries({course, legwinds});
        QVERIFY(series);
        const SeriesParts p = Parts(*series);
        QSignalSpy rescored(series, &TSeriesWindow::Rescored);

        // A race opened from the list and scored in its editor: the series scores it again.
        p.raceList->setCurrentRow(0);
        const QRect item = p.raceList->visualItemRect(p.raceList->item(0));
        QTest::mouseClick(p.raceList->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(p.raceList->viewport(), Qt::LeftButton, {}, item.center());
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        auto* editor = qobject_cast<TGetRace*>(window->MdiArea()->activeSubWindow()->widget());
        QVERIFY(editor);
        QCOMPARE(editor->FileName(), course);
        QCOMPARE(window->Recent().Paths().front(), Local(course));
        testing::Child<QAction>(*editor, "scoreAction")->trigger();
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        QTRY_VERIFY(rescored.count() > 0);

        // A boat disqualified in the file (as the editor's code column will store it): the
        // boats behind move up, the window shows it without being asked.
        const QString sailNo = RaceColumn(*series, 1).key("1");
        QByteArray text = Content(legwinds);
        const int boat = text.indexOf(QByteArray("SailNo&quot;:&quot;") + sailNo.toUtf8());
        const int element = text.lastIndexOf("<boat ", boat);
        QVERIFY(boat > 0 && element > 0);
        text.insert(element + 6, "code=\"DSQ\" ");
        QSaveFile save(legwinds);
        QVERIFY(save.open(QIODevice::WriteOnly));
        save.write(text);
        QVERIFY(save.commit());
        QTRY_COMPARE(RaceColumn(*series, 1).value(sailNo), "DSQ 9");
        QCOMPARE(RaceColumn(*series, 1).key("1").isEmpty(), false);
        QVERIFY(RaceColumn(*series, 1).key("1") != sailNo);

        // A race that cannot be scored: the last results stay, with the reason above them.
        const int rows = p.resultsOrder->rowCount();
        testing::WriteBytes(legwinds, "<race><boats><boat rms=\"{\"/></boats></race>");
        QTRY_VERIFY(p.problem->isVisible());
        QVERIFY(p.problem->text().startsWith(
            "The series cannot be scored: Exception: race 2 (races/legwinds.xml): "));
        QCOMPARE(p.resultsOrder->rowCount(), rows);
        QVERIFY(!p.exportResults->isEnabled());
    }

    void exportsPrintsAndIsRemembered() {
        TSeriesWindow* series = NewSeries({course, predefined});
        QVERIFY(series);
        const SeriesParts p = Parts(*series);
        const QString file = series->FileName();
        const SeriesResults expected = ScoreSeriesFile(Local(file));

        const QString csv = dir->filePath("autumn.csv");
        prompts->fileNames << csv;
        p.exportResults->trigger();
        QCOMPARE(Content(csv), QByteArray::fromStdString(SeriesCsv(expected)));
        prompts->fileNames << file.chopped(10) + ".xml";  // a name the exports refuse
        p.exportResults->trigger();
        QVERIFY(prompts->errors.last().contains("results are written as .csv, .html or .pdf"));
        prompts->fileNames << course;
        p.exportResults->trigger();
        QVERIFY(prompts->errors.last().contains("would replace the race file itself"));

        p.printResults->trigger();
        QCOMPARE(prompts->printPreviews, QStringList{"Results of autumn"});
        QVERIFY(prompts->printedPages.startsWith("%PDF"));
        // The page as the print lays it out, to look at.
        QTextDocument page;
        page.setHtml(QString::fromStdString(SeriesHtml(expected)));
        page.setTextWidth(900);
        QImage picture(page.size().toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        page.drawContents(&painter);
        painter.end();
        Keep("series-page.png", picture);

        // The series is on top of the recent files; choosing it brings the window forward.
        QCOMPARE(window->Recent().Paths().front(), Local(file));
        window->OpenFiles({course});
        QVERIFY(window->MdiArea()->activeSubWindow()->widget() != series);
        testing::Child<QMenu>(*window, "recentFilesMenu")->actions().at(1)->trigger();
        QCOMPARE(window->MdiArea()->activeSubWindow()->widget(), series);
        window->OpenFiles({file});
        int seriesWindows = 0;
        for (QMdiSubWindow* child : window->MdiArea()->subWindowList()) {
            seriesWindows += qobject_cast<TSeriesWindow*>(child->widget()) != nullptr;
        }
        QCOMPARE(seriesWindows, 1);
    }
};

int RunSeriesWindowTests(int argc, char** argv) {
    SeriesWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "series_window_test.moc"
