// The choices of "Export Expedition Polar…", as `qvr export expedition` takes them: the
// identification line ("!" with the boat's BIN, name and sail number) and a low-wind row, a row
// labelled LowWS knots holding the polar interpolated at LowWSOrigin knots.
#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;

namespace qvr {

class UserPrompts;

struct ExpeditionOptions {
    bool IdentificationLine = false;
    double LowWS = 0;        // knots, the row's label
    double LowWSOrigin = 0;  // knots, where the row is interpolated; 0: no row
};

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
