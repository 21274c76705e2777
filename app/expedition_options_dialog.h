// The dialog of "Export Expedition Polar…": its choices (ExpeditionOptions, in boat_exports.h).
// Its widgets are its own, found by their object names: `identificationLineCheck`,
// `lowWindRowCheck`, `lowWindLabelBox` (the row's label), `lowWindOriginBox` (the wind it is
// interpolated at), `buttons`.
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

private:
    void BuildLayout();

    QCheckBox* const identificationLineCheck_;
    QCheckBox* const lowWindRowCheck_;
    QDoubleSpinBox* const lowWindLabelBox_;
    QDoubleSpinBox* const lowWindOriginBox_;
    QDialogButtonBox* const buttons_;
};

}  // namespace qvr
