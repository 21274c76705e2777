// TListRMS, the certificate browser: the content of an MDI child window in which a user browses a
// certificate collection file. The grid lists the boats of the window's own certificate table; for
// the current row the drawing frame shows the curve chosen in the selector and the boat's polar
// diagram. "Check next" walks on from the current boat to the first whose chosen curve fails its
// check. Only the current row's certificate is ever read: scrolling reads table cells alone.
// The window owns its table; it deletes itself when closed.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QSplitter;

namespace qvr {

class CertificateTableModel;
class TDMRMS;
class TDrawFrame;
class TFrozenTableView;
class UserPrompts;

class TListRMS : public QWidget {
    Q_OBJECT

private:
    // First, so that a file that does not load leaves no widget behind.
    UserPrompts& prompts_;
    std::unique_ptr<TDMRMS> FDM;

public:
    // Loads the collection; the loader's error is raised and no window exists.
    TListRMS(const QString& ARMS, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TListRMS() override;

    // The file of the table shown.
    QString RMS() const;
    // Shows another collection in a new table; when it does not load, the error is raised and
    // the window keeps the table it showed.
    void SetRMS(const QString& fileName);

    // "Check next": from the row after the current one (the first after the last) on to the
    // first boat whose chosen curve fails, with one beep; else to the last row, silently.
    void CheckNext();

    QSize sizeHint() const override;

    CertificateTableModel* const WDS;
    TFrozenTableView* const Grid;
    QSplitter* const Splitter1;
    QWidget* const Panel1;
    QWidget* const Panel2;
    QComboBox* const SelCurve;
    QPushButton* const SpeedButton3;
    TDrawFrame* const DrawFrame1;

private:
    void ShowTable();
    void ShowCurrentBoat();
    void GridTitleButtonClick(int column);
    void GoToRow(int row);
    int CurrentRow() const;

    int sortedColumn_ = -1;
};

// Opens a browser on a file as a child of the MDI area and shows it; when the file does not load,
// shows the error instead and returns nullptr.
QMdiSubWindow* OpenCertificateBrowser(QMdiArea& area, const QString& fileName,
                                      UserPrompts& prompts);

}  // namespace qvr
