/*
 * Shows a dialog that collects the choices for an Expedition polar export: an identification line,
 * and an optional low-wind row given as a label speed and the wind speed it is interpolated at.
 * The two speed boxes are enabled only while the low-wind check box is ticked. Options reads the
 * widgets back, and Ask runs the dialog modally through UserPrompts.
 */
#include "app/expedition_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/user_prompts.h"
#include "app/widgets/named.h"

namespace qvr {
namespace {

// Makes a speed box that runs from minimum to 40 kn with two decimals and steps of 0.5 kn. The
// value passed in is its starting value, for example 4 for the label and 6 for the origin.
QDoubleSpinBox* KnotsBox(double minimum, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, 40);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setValue(value);
    box->setSuffix(QObject::tr(" kn"));
    return box;
}

}  // namespace

TExpeditionOptionsDialog::TExpeditionOptionsDialog(QWidget* parent)
    : QDialog(parent),
      identificationLineCheck_(
          Named(new QCheckBox(tr("&Identification line (BIN, yacht name, sail number)"), this),
                "identificationLineCheck")),
      lowWindRowCheck_(Named(new QCheckBox(tr("&Low-wind row"), this), "lowWindRowCheck")),
      lowWindLabelBox_(Named(KnotsBox(0, 4, this), "lowWindLabelBox")),
      // An origin of 0 would mean no row.
      lowWindOriginBox_(Named(KnotsBox(0.01, 6, this), "lowWindOriginBox")),
      buttons_(Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
                     "buttons")) {
    setWindowTitle(tr("Export Expedition Polar"));
    // Toggling the check box enables or disables both speed boxes, so they can be edited only
    // while the row is wanted.
    connect(lowWindRowCheck_, &QCheckBox::toggled, lowWindLabelBox_, &QWidget::setEnabled);
    connect(lowWindRowCheck_, &QCheckBox::toggled, lowWindOriginBox_, &QWidget::setEnabled);
    // A new QCheckBox starts unchecked and toggled is not emitted for that state, so the boxes
    // have to be disabled by hand to match it.
    lowWindLabelBox_->setEnabled(false);
    lowWindOriginBox_->setEnabled(false);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    BuildLayout();
}

void TExpeditionOptionsDialog::BuildLayout() {
    auto* row = new QFormLayout;
    // The 24-pixel left margin indents the two speed rows under the low-wind check box they belong
    // to.
    row->setContentsMargins(24, 0, 0, 0);  // under its check box
    row->addRow(tr("Row &labelled:"), lowWindLabelBox_);
    row->addRow(tr("&Interpolated at:"), lowWindOriginBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(identificationLineCheck_);
    layout->addWidget(lowWindRowCheck_);
    layout->addLayout(row);
    layout->addWidget(buttons_);
}

ExpeditionOptions TExpeditionOptionsDialog::Options() const {
    ExpeditionOptions options;
    options.IdentificationLine = identificationLineCheck_->isChecked();
    // When the row is unticked, LowWS and LowWSOrigin keep the defaults of ExpeditionOptions, even
    // if the boxes hold values.
    if (lowWindRowCheck_->isChecked()) {
        options.LowWS = lowWindLabelBox_->value();
        options.LowWSOrigin = lowWindOriginBox_->value();
    }
    return options;
}

std::optional<ExpeditionOptions> TExpeditionOptionsDialog::Ask(QWidget* parent,
                                                               UserPrompts& prompts) {
    // The dialog lives on the stack only for this call. Options is read after RunDialog returns,
    // while the widgets still exist.
    TExpeditionOptionsDialog dialog(parent);
    if (!prompts.RunDialog(dialog)) return std::nullopt;
    return dialog.Options();
}

}  // namespace qvr
