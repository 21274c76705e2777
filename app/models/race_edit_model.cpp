#include "app/models/race_edit_model.h"

#include <memory>

#include "engine/errors.h"

namespace qvr {
namespace {

// One change of the race, done and undone by the models.
class RaceStep : public QUndoCommand {
public:
    RaceStep(const QString& name, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(name), redo_(std::move(redo)), undo_(std::move(undo)) {}

    void redo() override { redo_(); }
    void undo() override { undo_(); }

private:
    const std::function<void()> redo_;
    const std::function<void()> undo_;
};

}  // namespace

RaceEditModel::RaceEditModel(const std::string& fileName, char decimalSeparator, QObject* parent)
    : QObject(parent), race_(decimalSeparator), fields_(*this), legs_(*this), boats_(*this) {
    race_.LoadRace(fileName);
    connect(&undo_, &QUndoStack::indexChanged, this, &RaceEditModel::FollowIndex);
    connect(&undo_, &QUndoStack::cleanChanged, this, &RaceEditModel::StateChanged);
}

RaceEditModel::~RaceEditModel() {
    // The steps reach into the models; they go first.
    undo_.clear();
}

bool RaceEditModel::ResultsOutOfDate() const {
    return race_.HasResults() && undo_.index() != scoredIndex_;
}

void RaceEditModel::FollowIndex() {
    const bool outOfDate = ResultsOutOfDate();
    if (outOfDate != outOfDate_) {
        outOfDate_ = outOfDate;
        boats_.ResultsStateChanged();
    }
    emit StateChanged();
}

void RaceEditModel::Push(const QString& name, std::function<void()> redo,
                         std::function<void()> undo) {
    // A step taken after undoing past the scored state leaves that state behind for good.
    if (undo_.index() < scoredIndex_) scoredIndex_ = -1;
    undo_.push(new RaceStep(name, std::move(redo), std::move(undo)));
}

void RaceEditModel::Reread() {
    // The race now holds the results it was read or scored with.
    scoredIndex_ = undo_.index();
    outOfDate_ = false;
    fields_.Reload();
    legs_.Reload();
    boats_.Reload();
    emit Reloaded();
    emit StateChanged();
}

void RaceEditModel::Load(const std::string& fileName) {
    race_.LoadRace(fileName);
    undo_.clear();
    Reread();
}

void RaceEditModel::Save() {
    // Results that no longer belong to the race are not written as if they did.
    race_.SaveRace(!ResultsOutOfDate());
    undo_.setClean();
    emit StateChanged();
}

void RaceEditModel::SaveAs(const std::string& fileName) {
    race_.SaveRaceAs(fileName, !ResultsOutOfDate());
    undo_.setClean();
    emit StateChanged();
}

void RaceEditModel::Score() {
    if (Modified()) throw Exception("The race has unsaved changes: save it before scoring");
    race_.ScoreRace();
    // The steps stay: undoing one puts the new results out of date, as any edit does.
    undo_.setClean();
    Reread();
}

void RaceEditModel::Cancel() {
    if (undo_.cleanIndex() >= 0) {
        undo_.setIndex(undo_.cleanIndex());
    } else {
        Load(race_.FileName());
    }
}

void RaceEditModel::InsertLeg(int row) {
    Push(
        tr("Insert leg %1").arg(row + 1), [this, row] { legs_.InsertLeg(row); },
        [this, row] { legs_.RemoveLeg(row); });
}

void RaceEditModel::DeleteLeg(int row) {
    const LegRecord leg = race_.Legs().at(static_cast<size_t>(row));
    Push(
        tr("Delete leg %1").arg(row + 1), [this, row] { legs_.RemoveLeg(row); },
        [this, row, leg] {
            legs_.InsertLeg(row);
            race_.Legs()[static_cast<size_t>(row)] = leg;
            legs_.RowsChanged(row, row);
        });
}

void RaceEditModel::DeleteBoat(int row) {
    const RaceBoat boat = race_.Boats().at(static_cast<size_t>(row));
    Push(
        tr("Delete %1").arg(QString::fromStdString(boat.Label())),
        [this, row] { boats_.RemoveBoat(row); },
        [this, row, boat] { boats_.InsertBoat(row, boat); });
}

int RaceEditModel::AddBoats(const std::vector<std::string>& rmsTexts) {
    // The step holds the plan once: a thousand certificates are not copied for undo and redo.
    const auto plan = std::make_shared<const BoatAddition>(race_.PlanBoats(rmsTexts));
    const int shown = plan->LastRow ? static_cast<int>(*plan->LastRow) : -1;
    if (!plan->Changes()) return shown;
    const int added = static_cast<int>(plan->Added.size());
    const int updated = static_cast<int>(plan->Updated.size());
    const auto boats = [](int n) { return n == 1 ? tr("1 boat") : tr("%1 boats").arg(n); };
    QStringList parts;
    if (added > 0) parts << tr("Add %1").arg(boats(added));
    if (updated > 0) parts << (added > 0 ? tr("update %1") : tr("Update %1")).arg(boats(updated));
    const QString name = parts.join(", ");
    auto before = std::make_shared<std::vector<BoatAddition::Update>>();
    Push(
        name, [this, plan, before] { *before = boats_.AddBoats(*plan); },
        [this, plan, before] { boats_.TakeBackBoats(*plan, *before); });
    return shown;
}

}  // namespace qvr
