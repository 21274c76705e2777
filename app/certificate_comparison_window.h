// TCompareCertificates: the content of an MDI child window that sets one certificate (the
// browser's current boat) beside another from a chosen collection: both allowance curves of one
// file code in one chart (the second in another colour, with a legend), the table of their
// differences per wind speed (results/certificate_diff.h) with the coefficients that differ, and
// the first boat's polar diagram as the browser draws it with the second boat's speed curves laid
// over it. The window deletes itself when closed.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace qvr {

struct CertificateDifference;
class TDMRMS;
class TQVRBoat2;
class UserPrompts;

class TCompareCertificates : public QWidget {
    Q_OBJECT

public:
    // Reads record A and the first of the collections B is chosen from (the others are offered
    // in Collection); the boat of B with A's sail number is chosen first (else the first).
    // Reading errors are raised and no window exists.
    TCompareCertificates(const std::string& recordA, const QStringList& collections,
                         UserPrompts& prompts, QWidget* parent = nullptr);
    ~TCompareCertificates() override;

    const CertificateDifference& Difference() const { return *FDifference; }
    // Compares with boat `row` of the collection (the combo box does the same).
    void ChooseBoat(int row);
    // Chooses B from the collection at a position of Collection; when it does not load, the
    // error is shown and the window keeps the collection it had.
    void ChooseCollection(int index);
    // "Other file…": a collection file asked for, added to Collection and chosen.
    void ChooseOtherFile();

    QSize sizeHint() const override;

    QLabel* const Heading;
    QComboBox* const Collection;  // the open collections and the files chosen, full paths as data
    QPushButton* const OtherFile;
    QComboBox* const OtherBoat;
    QComboBox* const CurveCode;
    QTabWidget* const Pictures;  // "Curves", "Polars"
    QWidget* const Chart;
    QWidget* const Polars;
    QTableWidget* const Table;

private:
    class Picture;

    // Loads a collection and chooses its boat with A's sail number (else its first).
    void LoadCollection(const QString& fileName);

    void ShowCurve();
    void PaintCurves(QPainter& painter, const QRect& rect) const;
    void PaintPolars(QPainter& painter, const QRect& rect) const;

    UserPrompts& prompts_;
    std::string recordA_;
    std::unique_ptr<TQVRBoat2> FA, FB;
    std::unique_ptr<TDMRMS> FCollection;
    std::unique_ptr<CertificateDifference> FDifference;
    int shown_ = 0;  // the position in Collection of the collection shown
};

// Opens the comparison of record A with a boat of the first of the collections as a child of the
// MDI area that holds `from` (else as a window of its own) and shows it; a failure is shown and
// gives nullptr.
TCompareCertificates* OpenCertificateComparison(QWidget& from, const std::string& recordA,
                                                const QStringList& collections,
                                                UserPrompts& prompts);

}  // namespace qvr
