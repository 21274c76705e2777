// The race editor's editing session without its window: every change to the race is one undoable
// step with a name, the saved state is where Cancel returns, the results go out of date with any
// step away from the state they were scored in and come back with undo, typed values are read
// exactly or refused, and the boats' order follows their values.
#include "app/models/race_edit_model.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <pugixml.hpp>
#include <sstream>

#include "app/logic/race_texts.h"
#include "app/models/date_time_values.h"
#include "engine/datetime.h"
#include "engine/race.h"
#include "tests/app/model_texts.h"
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::ColumnTexts;

// The whole race as the document it writes, to show what changed and what did not.
std::string Dump(const EditedRace& race) {
    pugi::xml_document doc;
    WriteRaceDocument(race.Records(), doc);
    std::ostringstream out;
    doc.save(out);
    for (const RaceBoat& boat : race.Boats()) out << boat.YachtName << '|' << boat.YClass << '\n';
    return out.str();
}

}  // namespace

class RaceEditModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RaceEditModel> edit;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    QString Example(const QString& name = "course.xml") {
        const QString path = dir->filePath(name);
        QFile::remove(path);
        QFile::copy(QStringLiteral(QVR_SOURCE_DIR "/examples/races/") + name, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    void Open(const QString& path, RaceBoatsOrder* order = nullptr) {
        testers.clear();
        edit = std::make_unique<RaceEditModel>(path.toStdString(), '.');
        for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(&edit->Fields()),
                                          static_cast<QAbstractItemModel*>(&edit->Legs()),
                                          static_cast<QAbstractItemModel*>(&edit->Boats())}) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
        if (order) order->setSourceModel(&edit->Boats());
    }
    bool Set(QAbstractItemModel& model, int row, int column, const QVariant& value) {
        return model.setData(model.index(row, column), value);
    }
    QString Label(int boat) const {
        return QString::fromStdString(edit->Race().Boats().at(static_cast<size_t>(boat)).Label());
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        testers.clear();
        edit.reset();
        dir.reset();
    }

    // Each kind of change: one step, named for what it changed; undo gives back the race as it
    // was, redo the race as it became.
    void EveryChangeIsOneNamedStep() {
        Open(Example());
        const TDateTime start = *edit->Race().Race().Start;
        const auto boats = edit->Race().Boats().size();
        const std::string another = testing::Boat(9, "Gannet");
        std::string refitted = another;
        refitted.replace(refitted.find("\"Class\":\""), 9, "\"Class\":\"Refit ");
        const struct {
            QString name;
            std::function<void()> change;
        } steps[] = {
            {"Race name", [&] { Set(edit->Fields(), 0, RaceFieldsModel::Name, "Autumn cup"); }},
            {"Start time",
             [&] { Set(edit->Fields(), 0, RaceFieldsModel::Start, "15/06/2024 13:07:30"); }},
            {"Scoring", [&] { Set(edit->Fields(), 0, RaceFieldsModel::Scoring, 2); }},
            {"Distance", [&] { Set(edit->Fields(), 0, RaceFieldsModel::Distance, "8.7"); }},
            {"Individual boat IW",
             [&] { Set(edit->Fields(), 0, RaceFieldsModel::UseBoatIW, true); }},
            {"Wind speed of leg 3",
             [&] { Set(edit->Legs(), 2, RaceLegsModel::WindSpeed, "12.5"); }},
            {"Predefined curve of leg 1",
             [&] { Set(edit->Legs(), 0, RaceLegsModel::PDCourse, 1); }},
            {"Insert leg 2", [&] { edit->InsertLeg(1); }},
            {"Delete leg 1", [&] { edit->DeleteLeg(0); }},
            {"Finish of " + Label(3),
             [&] { Set(edit->Boats(), 3, RaceBoatsModel::Finish, QVariant()); }},
            {"Finish of " + Label(0),
             [&] { Set(edit->Boats(), 0, RaceBoatsModel::Finish, ToQDateTime(start + 0.05)); }},
            {"Code of " + Label(1), [&] { Set(edit->Boats(), 1, RaceBoatsModel::Code, "RDG"); }},
            {"Delete " + Label(1), [&] { edit->DeleteBoat(1); }},
            {"Add 1 boat", [&] { edit->AddBoats({another}); }},
            {"Update 1 boat", [&] { edit->AddBoats({refitted}); }},
        };
        std::vector<std::string> states{Dump(edit->Race())};
        for (const auto& step : steps) {
            step.change();
            QCOMPARE(edit->UndoStack().undoText(), step.name);
            QVERIFY2(Dump(edit->Race()) != states.back(), qPrintable(step.name));
            states.push_back(Dump(edit->Race()));
            QVERIFY(edit->Modified());
        }
        QCOMPARE(edit->Race().Boats().size(), boats);  // one deleted, one added
        const int taken = edit->UndoStack().count();
        QCOMPARE(edit->AddBoats({refitted}), static_cast<int>(boats) - 1);
        QCOMPARE(edit->UndoStack().count(), taken);  // as it is in the race: no step
        // All the way back, and forth again.
        for (size_t i = states.size() - 1; i > 0; --i) {
            edit->UndoStack().undo();
            QCOMPARE(Dump(edit->Race()), states[i - 1]);
        }
        QVERIFY2(!edit->Modified(), "back at the file as read");
        for (size_t i = 1; i < states.size(); ++i) {
            edit->UndoStack().redo();
            QCOMPARE(Dump(edit->Race()), states[i]);
        }
    }

    // A value equal to the stored one, or one that cannot be read, is no step.
    void TypedValuesAreReadExactlyOrRefused() {
        Open(Example());
        QSignalSpy refused(&edit->Boats(), &RaceRecordsModel::Refused);
        const int steps = edit->UndoStack().count();
        const struct {
            QString typed;
            std::optional<TDateTime> stored;
        } finishes[] = {
            {"14/09/2024 12:50:07", *TryEncodeDate(2024, 9, 14) + *TryEncodeTime(12, 50, 7, 0)},
            {"15.6.24 13:58:15", *TryEncodeDate(2024, 6, 15) + *TryEncodeTime(13, 58, 15, 0)},
            // A clock time alone is on the start's day, or the next one before the start.
            {"13:06:10", *TryEncodeDate(2024, 6, 15) + *TryEncodeTime(13, 6, 10, 0)},
            {"09:30", *TryEncodeDate(2024, 6, 16) + *TryEncodeTime(9, 30, 0, 0)},
            {"", std::nullopt},
        };
        for (const auto& f : finishes) {
            QVERIFY(Set(edit->Boats(), 0, RaceBoatsModel::Finish, f.typed));
            QCOMPARE(edit->Race().Boats()[0].Result.Finish.has_value(), f.stored.has_value());
            if (f.stored) {
                QCOMPARE(std::llround(*edit->Race().Boats()[0].Result.Finish * 86400),
                         std::llround(*f.stored * 86400));
            }
        }
        QCOMPARE(edit->UndoStack().count(), steps + 5);
        QCOMPARE(refused.count(), 0);

        QVERIFY(!Set(edit->Boats(), 1, RaceBoatsModel::Finish, "14/13/2024 12:00"));
        QVERIFY(!Set(edit->Legs(), 0, RaceLegsModel::Distance, "8,7"));
        QCOMPARE(refused.count(), 1);  // the legs' refusal is the legs model's
        QVERIFY2(!Set(edit->Boats(), 1, RaceBoatsModel::YachtName, "Renamed"), "the certificate's");
        const QString same =
            edit->Boats().index(2, RaceBoatsModel::Finish).data(EditTextRole).toString();
        QVERIFY(Set(edit->Boats(), 2, RaceBoatsModel::Finish, same));
        QCOMPARE(edit->UndoStack().count(), steps + 5);
    }

    // Cancel goes back to the saved state by undo while it can, and reads the file when that
    // state was left behind for good.
    void CancelReturnsToTheSavedState() {
        const QString path = Example();
        RaceBoatsOrder order;
        Open(path, &order);
        order.sort(RaceBoatsModel::YachtName);
        const QStringList names = ColumnTexts(order, RaceBoatsModel::YachtName);
        const std::string read = Dump(edit->Race());

        Set(edit->Boats(), 0, RaceBoatsModel::Finish, QVariant());
        Set(edit->Fields(), 0, RaceFieldsModel::Name, "Autumn cup");
        edit->Save();
        QVERIFY(!edit->Modified());
        const std::string saved = Dump(edit->Race());
        edit->DeleteBoat(2);
        edit->InsertLeg(0);
        edit->Cancel();
        QCOMPARE(Dump(edit->Race()), saved);
        QVERIFY(!edit->Modified());
        QCOMPARE(ColumnTexts(order, RaceBoatsModel::YachtName), names);

        // Steps before the save stay: undoing one makes the race modified again.
        edit->UndoStack().undo();
        QVERIFY(edit->Modified());
        edit->Cancel();
        QCOMPARE(Dump(edit->Race()), saved);

        // Past the save and on another way: the saved state is only in the file now.
        edit->UndoStack().undo();
        edit->UndoStack().undo();
        QCOMPARE(Dump(edit->Race()), read);
        Set(edit->Legs(), 0, RaceLegsModel::Course, "45");
        QCOMPARE(edit->UndoStack().cleanIndex(), -1);
        edit->Cancel();
        QCOMPARE(Dump(edit->Race()), saved);
        QVERIFY(!edit->Modified());
        QCOMPARE(edit->UndoStack().count(), 0);
    }

    // The results belong to the state they were scored in: any step away greys them, undo
    // brings them back, and a save of an edited race keeps them out of date until scored.
    void ResultsGoOutOfDateAndComeBackWithUndo() {
        Open(Example());
        QVERIFY(edit->CanScore());
        edit->Score();
        QVERIFY(!edit->ResultsOutOfDate());
        const auto grey = [&] {
            return edit->Boats()
                       .index(0, RaceBoatsModel::Corrected)
                       .data(Qt::ForegroundRole)
                       .value<QBrush>()
                       .color() == Qt::gray;
        };
        QVERIFY(!grey());
        QSignalSpy greyed(&edit->Boats(), &QAbstractItemModel::dataChanged);

        Set(edit->Boats(), 1, RaceBoatsModel::Finish, QVariant());
        QVERIFY(edit->ResultsOutOfDate());
        QVERIFY(grey());
        QVERIFY2(!edit->CanScore(), "unsaved");
        edit->UndoStack().undo();
        QVERIFY(!edit->ResultsOutOfDate());
        QVERIFY(!grey());
        QVERIFY2(greyed.count() >= 2, "the views hear of both");

        // A save keeps results out of date out of the file, so that nothing reads them from it
        // as the race's; the race keeps them, and undo to the scored state writes them again.
        const auto storedResults = [this] {
            return testing::Content(QString::fromStdString(edit->Race().FileName()))
                .count("correctedSeconds=");
        };
        const qsizetype boats = storedResults();
        QCOMPARE(boats, static_cast<qsizetype>(edit->Race().Boats().size()));
        Set(edit->Legs(), 0, RaceLegsModel::Distance, "2.5");
        edit->Save();
        QVERIFY2(edit->ResultsOutOfDate(), "saved, but not scored");
        QVERIFY(edit->CanScore());
        QCOMPARE(storedResults(), 0);
        QVERIFY(edit->Race().HasResults());
        edit->UndoStack().undo();
        QVERIFY2(!edit->ResultsOutOfDate(), "the scored state again");
        edit->Save();
        QCOMPARE(storedResults(), boats);
        edit->UndoStack().redo();
        edit->Save();
        edit->Score();
        QVERIFY(!edit->ResultsOutOfDate());
        QVERIFY(!edit->Modified());
        QVERIFY2(edit->UndoStack().canUndo(), "the steps stay after scoring");
        edit->UndoStack().undo();
        QVERIFY(edit->ResultsOutOfDate());
        QVERIFY(edit->Modified());
    }

    // Scoring a modified race is refused and leaves the file as it was, byte for byte.
    void ScoringAModifiedRaceIsRefused() {
        const QString path = Example();
        Open(path);
        const QByteArray bytes = testing::Content(path);
        Set(edit->Legs(), 0, RaceLegsModel::Distance, "9");
        QVERIFY_THROWS_EXCEPTION(std::exception, edit->Score());
        QCOMPARE(testing::Content(path), bytes);
        QVERIFY(edit->Modified());
    }

    // What the grids show: the engine's numbers in the grid's formats, the start moving elapsed
    // times, a finish before the start in red, and only what the race officer enters editable.
    void ModelsShowTheRaceAsTheGridsShowIt() {
        // Seed 3 gives certificates of seven wind speeds: H24 stays empty.
        const QString path = dir->filePath("seven.xml");
        testing::WriteBytes(path, QByteArray::fromStdString(
                                      fleetgen::RaceDocument(3, 4, fleetgen::RaceKind::Course)));
        RaceBoatsOrder order;
        Open(path, &order);
        edit->Score();
        order.sort(RaceBoatsModel::Corrected);
        QCOMPARE(order.headerData(RaceBoatsModel::Corrected, Qt::Horizontal, Qt::ForegroundRole)
                     .value<QBrush>()
                     .color(),
                 QColor(Qt::blue));
        QVERIFY(!order.headerData(RaceBoatsModel::Elapsed, Qt::Horizontal, Qt::ForegroundRole)
                     .isValid());

        pugi::xml_document doc;
        QVERIFY(doc.load_file(path.toLocal8Bit().constData()));
        TQVRRace engine(doc.document_element());
        engine.Score();
        double previous = 0;
        for (int row = 0; row < order.rowCount(); ++row) {
            const auto cell = [&](int column, int role = Qt::DisplayRole) {
                return order.index(row, column).data(role);
            };
            int i = 0;
            while (QString::fromStdString(engine.Boats(i).YachtName) !=
                   cell(RaceBoatsModel::YachtName).toString()) {
                ++i;
            }
            const TQVRBoat& b = engine.Boats(i);
            QCOMPARE(cell(RaceBoatsModel::H06).toString(),
                     QString::fromStdString(FormatFloat("#0.0", b.ScoreCurve()->Values(0), {})));
            QCOMPARE(cell(RaceBoatsModel::H20).toString(),
                     QString::fromStdString(FormatFloat("#0.0", b.ScoreCurve()->Values(6), {})));
            QCOMPARE(cell(RaceBoatsModel::H24).toString(), QString());
            QCOMPARE(cell(RaceBoatsModel::ImpliedWind).toString(),
                     QString::fromStdString(FormatFloat("#0.00000", b.ImpliedWind, {})));
            QCOMPARE(cell(RaceBoatsModel::Corrected, Qt::EditRole).toDouble(), b.CorrectedSeconds);
            QCOMPARE(cell(RaceBoatsModel::Rank).toString(), QString::number(row + 1));
            QVERIFY(cell(RaceBoatsModel::Corrected, Qt::EditRole).toDouble() >= previous);
            previous = cell(RaceBoatsModel::Corrected, Qt::EditRole).toDouble();
        }
        QVERIFY(order.index(0, RaceBoatsModel::Finish).data().toString().startsWith("+0 "));

        // A later start moves every elapsed time and turns a finish before it red.
        RaceBoatsModel& boats = edit->Boats();
        const QStringList elapsed = ColumnTexts(boats, RaceBoatsModel::Elapsed);
        const TDateTime finish = *edit->Race().Boats()[0].Result.Finish;
        Set(edit->Fields(), 0, RaceFieldsModel::Start, ToQDateTime(finish));
        QVERIFY(ColumnTexts(boats, RaceBoatsModel::Elapsed) != elapsed);
        QCOMPARE(boats.index(0, RaceBoatsModel::Elapsed).data().toString(), QString());
        QCOMPARE(
            boats.index(0, RaceBoatsModel::Finish).data(Qt::ForegroundRole).value<QBrush>().color(),
            QColor(Qt::red));
        QCOMPARE(boats.index(0, RaceBoatsModel::Finish).data().toString(),
                 QString::fromStdString(FormatDateTime(finish)));
        QCOMPARE(boats.index(0, RaceBoatsModel::Rank).data().toString(),
                 QString("finish before start"));
        QCOMPARE(boats.index(0, RaceBoatsModel::Corrected).data(EditTextRole).toString(),
                 QString::fromStdString(FormatFloat(
                     "###,##0.000", *edit->Race().Boats()[0].Result.CorrectedSeconds, {})));

        for (int c = 0; c < RaceBoatsModel::ColumnCount; ++c) {
            const bool editable = boats.flags(boats.index(0, c)) & Qt::ItemIsEditable;
            QCOMPARE(editable, c == RaceBoatsModel::Finish || c == RaceBoatsModel::Code);
        }
        Set(boats, 0, RaceBoatsModel::Code, "RDG");
        QVERIFY2(boats.flags(boats.index(0, RaceBoatsModel::Points)) & Qt::ItemIsEditable,
                 "redress points for RDG");
    }

    void LegsShowTheirFormats() {
        Open(Example());
        RaceLegsModel& legs = edit->Legs();
        QCOMPARE(legs.index(5, RaceLegsModel::PDCourse).data().toString(),
                 QString("Windward/Leeward"));
        QCOMPARE(legs.index(2, RaceLegsModel::Distance).data().toString(), QString("1.50"));
        QCOMPARE(legs.index(2, RaceLegsModel::Course).data().toString(), QString("60.0°"));
        QCOMPARE(legs.index(2, RaceLegsModel::WindSpeed).data().toString(), QString());
        QCOMPARE(legs.headerData(2, Qt::Horizontal).toString(), QString("Wind\nDirection"));
    }

    // An edited row moves to its place in the order by itself; unset values come last.
    void TheBoatsOrderFollowsEdits() {
        RaceBoatsOrder order;
        Open(Example(), &order);
        order.sort(RaceBoatsModel::Finish);
        const auto finishes = [&] {
            std::vector<double> values;
            for (int r = 0; r < order.rowCount(); ++r) {
                values.push_back(
                    order.index(r, RaceBoatsModel::Finish).data(RaceSortRole).toDouble());
            }
            return values;
        };
        const int boats = order.rowCount();
        const QString first = order.index(0, RaceBoatsModel::YachtName).data().toString();
        const QModelIndex source = order.mapToSource(order.index(0, 0));
        Set(edit->Boats(), source.row(), RaceBoatsModel::Finish, QVariant());
        QCOMPARE(order.index(boats - 1, RaceBoatsModel::YachtName).data().toString(), first);
        auto values = finishes();
        values.pop_back();
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        edit->UndoStack().undo();
        QCOMPARE(order.index(0, RaceBoatsModel::YachtName).data().toString(), first);
    }
};

int RunRaceEditModelTests(int argc, char** argv) {
    RaceEditModelTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "race_edit_model_test.moc"
