#include "app/expedition_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/user_prompts.h"

namespace qvr {
namespace {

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
      IdentificationLine(
          new QCheckBox(tr("&Identification line (BIN, yacht name, sail number)"), this)),
      LowWindRow(new QCheckBox(tr("&Low-wind row"), this)),
      LowWS(KnotsBox(0, 4, this)),
      // An origin of 0 would mean no row.
      LowWSOrigin(KnotsBox(0.01, 6, this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(tr("Export Expedition Polar"));
    connect(LowWindRow, &QCheckBox::toggled, LowWS, &QWidget::setEnabled);
    connect(LowWindRow, &QCheckBox::toggled, LowWSOrigin, &QWidget::setEnabled);
    LowWS->setEnabled(false);
    LowWSOrigin->setEnabled(false);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QFormLayout;
    row->setContentsMargins(24, 0, 0, 0);  // under its check box
    row->addRow(tr("Row &labelled:"), LowWS);
    row->addRow(tr("&Interpolated at:"), LowWSOrigin);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(IdentificationLine);
    layout->addWidget(LowWindRow);
    layout->addLayout(row);
    layout->addWidget(Buttons);
}

ExpeditionOptions TExpeditionOptionsDialog::Options() const {
    ExpeditionOptions options;
    options.IdentificationLine = IdentificationLine->isChecked();
    if (LowWindRow->isChecked()) {
        options.LowWS = LowWS->value();
        options.LowWSOrigin = LowWSOrigin->value();
    }
    return options;
}

std::optional<ExpeditionOptions> TExpeditionOptionsDialog::Ask(QWidget* parent,
                                                               UserPrompts& prompts) {
    TExpeditionOptionsDialog dialog(parent);
    if (!prompts.RunDialog(dialog)) return std::nullopt;
    return dialog.Options();
}

}  // namespace qvr
