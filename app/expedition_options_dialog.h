// The dialog of "Export Expedition Polar…": its choices (ExpeditionOptions, in boat_exports.h).
#pragma once

#include <QDialog>
#include <optional>

#include "app/boat_exports.h"

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;

namespace qvr {

class UserPrompts;

class TExpeditionOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TExpeditionOptionsDialog(QWidget* parent = nullptr);

    ExpeditionOptions Options() const;
    // Asks through the prompts; nothing when the user cancelled.
    static std::optional<ExpeditionOptions> Ask(QWidget* parent, UserPrompts& prompts);

    QCheckBox* const IdentificationLine;
    QCheckBox* const LowWindRow;
    QDoubleSpinBox* const LowWS;
    QDoubleSpinBox* const LowWSOrigin;
    QDialogButtonBox* const Buttons;
};

}  // namespace qvr
