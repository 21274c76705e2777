// TCompareCertificates: the content of an MDI child window that sets one certificate (the
// browser's current boat) beside another from a chosen collection: both allowance curves of one
// file code in one chart (the second in another colour, with a legend), the table of their
// differences per wind speed (results/certificate_diff.h) with the coefficients that differ, and
// the first boat's polar diagram as the browser draws it with the second boat's speed curves laid
// over it. The window deletes itself when closed. Its widgets are its own, found by their object
// names: `headingLabel`, `collectionBox` (the collections offered, full paths as item data),
// `otherFileButton`, `otherBoatBox`, `curveCodeBox`, `picturesTabs` ("Curves", "Polars") with
// `curvesPicture` and `polarsPicture`, and `differencesView`.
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
    // beside it); the boat of B with A's sail number is chosen first (else the first). Reading
    // errors are raised and no window exists.
    TCompareCertificates(const std::string& recordA, const QStringList& collections,
                         UserPrompts& prompts, QWidget* parent = nullptr);
    ~TCompareCertificates() override;

    const CertificateDifference& Difference() const { return *FDifference; }

    QSize sizeHint() const override;

private:
    class Picture;

    void CreateChoices(const QStringList& collections);
    void CreateDifferencesView();
    void BuildLayout();
    // Compares with boat `row` of the collection.
    void ChooseBoat(int row);
    // Chooses B from the collection at a position of the collection box; when it does not load,
    // the error is shown and the window keeps the collection it had.
    void ChooseCollection(int index);
    // "Other file…": a collection file asked for, added to the collection box and chosen.
    void ChooseOtherFile();
    // Loads a collection and chooses its boat with A's sail number (else its first).
    void LoadCollection(const QString& fileName);

    void ShowCurve();
    void PaintCurves(QPainter& painter, const QRect& rect) const;
    void PaintPolars(QPainter& painter, const QRect& rect) const;

    QLabel* const heading_;
    QComboBox* const collectionBox_;  // the open collections and the files chosen
    QPushButton* const otherFileButton_;
    QComboBox* const otherBoatBox_;
    QComboBox* const curveCodeBox_;
    QTabWidget* const picturesTabs_;
    QWidget* const curvesPicture_;
    QWidget* const polarsPicture_;
    QTableWidget* const differencesView_;
    UserPrompts& prompts_;
    std::string recordA_;
    std::unique_ptr<TQVRBoat2> FA, FB;
    std::unique_ptr<TDMRMS> FCollection;
    std::unique_ptr<CertificateDifference> FDifference;
    int shown_ = 0;  // the position in the collection box of the collection shown
};

// Opens the comparison of record A with a boat of the first of the collections as a child of the
// MDI area that holds `from` (else as a window of its own) and shows it; a failure is shown and
// gives nullptr.
TCompareCertificates* OpenCertificateComparison(QWidget& from, const std::string& recordA,
                                                const QStringList& collections,
                                                UserPrompts& prompts);

}  // namespace qvr
