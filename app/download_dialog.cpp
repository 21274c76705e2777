/*
 * Runs the certificate download from choice to open file. The dialog fills its lists from the
 * country catalogue and the certificate types, keeping codes as item data that Choice reads back.
 * DownloadCertificates asks for the choice, runs the download inside a progress window where the
 * received body must also load as a boat table, asks where to save, writes the file atomically and
 * opens it in a certificate browser. Each step stops quietly when the user cancels, and failures
 * are shown through UserPrompts.
 */
#include "app/download_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/certificate_browser.h"
#include "app/service_progress.h"
#include "app/user_prompts.h"
#include "certificates/countries.h"
#include "engine/atomic_file.h"
#include "sources/collection_loader.h"

namespace qvr {
namespace {

// The years the VPP year box accepts.
constexpr int kFirstVPPYear = 2000;
constexpr int kLastVPPYear = 2099;

// Texts outside a QObject are translated in the "DownloadCertificates" context.
QString Tr(const char* text) { return QCoreApplication::translate("DownloadCertificates", text); }

// "SY - SY Measured, SY Declared, SY Corinthian": a family by its code and its certificate types.
QString FamilyText(TCertFamily family) {
    // Names of every certificate type of the family, in CertificateTypes order, joined after the
    // family code.
    QStringList types;
    for (const TKTRCertificate& type : CertificateTypes()) {
        if (type.Family == family) types << QString::fromStdString(type.Name);
    }
    return QString("%1 - %2").arg(FamilyCodes[family], types.join(", "));
}

}  // namespace

TDownloadDialog::TDownloadDialog(const QString& serviceAddress, QWidget* parent)
    : QDialog(parent),
      country_(new QComboBox(this)),
      vppYear_(new QSpinBox(this)),
      family_(new QComboBox(this)),
      service_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(tr("Download Certificates"));
    country_->setObjectName(QStringLiteral("countryBox"));
    vppYear_->setObjectName(QStringLiteral("vppYearBox"));
    family_->setObjectName(QStringLiteral("familyBox"));
    service_->setObjectName(QStringLiteral("serviceLabel"));
    buttons_->setObjectName(QStringLiteral("buttons"));
    // The display shows code and name; the item data holds only the code, which Choice reads.
    for (const TCountry& country : Countries()) {
        country_->addItem(QString("%1 - %2").arg(QString::fromStdString(country.CountryId),
                                                 QString::fromStdString(country.Name)),
                          QString::fromStdString(country.CountryId));
    }
    vppYear_->setRange(kFirstVPPYear, kLastVPPYear);
    vppYear_->setValue(CurrentVPPYear);
    // No grouping: a year is not a quantity.
    vppYear_->setGroupSeparatorShown(false);
    // The family is stored as an int in the item data and cast back in Choice, so the order of the
    // list does not matter.
    for (TCertFamily family : {famKTR, famSY, famDH, famMu, famNS}) {
        family_->addItem(FamilyText(family), static_cast<int>(family));
    }
    service_->setText(tr("From %1").arg(serviceAddress));
    service_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    service_->setEnabled(false);  // greyed: information, not a choice
    buttons_->button(QDialogButtonBox::Ok)->setText(tr("Download"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("&Country:"), country_);
    form->addRow(tr("&VPP year:"), vppYear_);
    form->addRow(tr("&Family:"), family_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(service_);
    layout->addWidget(buttons_);
}

TRMSCountry TDownloadDialog::Choice() const {
    TRMSCountry choice;
    choice.CountryId = country_->currentData().toString().toStdString();
    choice.VPPYear = vppYear_->value();
    choice.Family = static_cast<TCertFamily>(family_->currentData().toInt());
    return choice;
}

std::optional<TRMSCountry> TDownloadDialog::Ask(QWidget* parent, UserPrompts& prompts,
                                                const QString& serviceAddress) {
    // The dialog lives on the stack; Choice is read after RunDialog returns, while the dialog
    // still exists.
    TDownloadDialog dialog(serviceAddress, parent);
    if (!prompts.RunDialog(dialog)) return std::nullopt;
    return dialog.Choice();
}

QString DefaultCollectionFile(const TRMSCountry& country) {
    QStringList parts = {QString::fromStdString(country.CountryId)};
    // famUnknown leaves the family out: a country GER, no family and year 2024 give
    // "GER-2024.json".
    if (country.Family != famUnknown) parts << FamilyCodes[country.Family];
    parts << QString::number(country.VPPYear);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(parts.join('-') + ".json");
}

void DownloadCertificates(QMdiArea& area, UserPrompts& prompts) {
    ServiceSettings settings;
    // Reading the stored settings can throw; Attempt shows that error and returns false, and
    // nothing more happens.
    if (!prompts.Attempt(&area, [&] { settings = ServiceSettings::Current(); })) return;
    DownloadCertificates(area, prompts, settings);
}

void DownloadCertificates(QMdiArea& area, UserPrompts& prompts, const ServiceSettings& settings) {
    const std::optional<TRMSCountry> chosen =
        TDownloadDialog::Ask(&area, prompts, QString::fromStdString(settings.BaseAddress));
    if (!chosen) return;
    const TRMSCountry& country = *chosen;

    // Filled inside the progress callback and kept past it, to be written once the progress window
    // has closed.
    std::string body;
    TServiceProgress progress(Tr("Download Certificates"),
                              Tr("Downloading the certificates of %1, VPP year %2, family %3")
                                  .arg(QString::fromStdString(country.CountryId))
                                  .arg(country.VPPYear)
                                  .arg(FamilyCodes[country.Family]),
                              &area);
    const auto outcome = progress.Run([&](const ReceiveDataEvent& event) {
        body = DownloadCollection(country, event, settings);
        // Only a collection that loads is saved: an answer that reads as no certificates would
        // leave the user a file that cannot be opened.
        DataTable table(TDMRMS::BoatColumns());
        // Made writable before loading; the table is thrown away afterwards, only whether the body
        // loads matters.
        table.SetReadOnly(false);
        TDMRMS::LoadData(body, TextEncoding::UTF8, table);
    });
    // A cancel shows nothing; a failure shows the progress window's error and its details.
    if (outcome == TServiceProgress::Outcome::Cancelled) return;
    if (outcome == TServiceProgress::Outcome::Failed) {
        prompts.ShowError(&area, progress.Error(), progress.ErrorDetails());
        return;
    }

    // The user is asked for a file only after a good download, with DefaultCollectionFile as the
    // proposal.
    const std::optional<QString> file = prompts.AskSaveFileName(
        &area, {Tr("Save Certificates"), Tr("Certificate collections (*.json)"), "json",
                DefaultCollectionFile(country)});
    if (!file) return;
    if (!prompts.Attempt(
            &area, [&] { WriteFileAtomically(QFile::encodeName(*file).toStdString(), body); }))
        return;
    // When the browser opens, its sub-window is made the active one.
    if (QMdiSubWindow* window = OpenCertificateBrowser(area, *file, prompts)) {
        area.setActiveSubWindow(window);
    }
}

}  // namespace qvr
