// TListRMS, the certificate browser: the content of an MDI child window in which a user browses a
// certificate collection file. The grid lists the boats of the window's own certificate table; for
// the current row the drawing frame shows the curve chosen in the selector and the boat's polar
// diagram. "Check next" walks on from the current boat to the first whose chosen curve fails its
// check. Only the current row's certificate is ever read: scrolling reads table cells alone.
// For the current boat the window also lists the single-number coefficients its certificate sets
// and exports its curve table, Expedition polar and routing polars (to a file, atomically, or the
// curve table to the clipboard), the same texts as `qvr export`, from the grid's context menu or
// the bar. The window owns its table; it deletes itself when closed.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace qvr {

class CertificateTableModel;
class TDMRMS;
class TDrawFrame;
class TFrozenTableView;
class TQVRBoat2;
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

    // "Export Curve Table…", "Export Expedition Polar…", "Copy Curve Table": the current boat's
    // texts, byte for byte what `qvr export curves` and `qvr export expedition` write. A record
    // that cannot be read or a file that cannot be written shows the error and writes nothing.
    void ExportCurveTable();
    void ExportExpeditionPolar();
    void CopyCurveTable();
    // "Export Polar…": the current boat's polar for a routing program, in the layout of the file
    // type the user picks, byte for byte what `qvr export polar` writes.
    void ExportRoutingPolar();

    QSize sizeHint() const override;

    CertificateTableModel* const WDS;
    TFrozenTableView* const Grid;
    QSplitter* const Splitter1;
    QWidget* const Panel1;
    QWidget* const Panel2;
    QComboBox* const SelCurve;
    QPushButton* const SpeedButton3;
    TDrawFrame* const DrawFrame1;
    QSplitter* const Splitter2;  // the pictures above, the coefficients below
    QTableWidget* const Coefficients;
    QAction* const aExportCurveTable;
    QAction* const aExportExpedition;
    QAction* const aCopyCurveTable;
    QAction* const aExportPolar;
    QMenu* const GridMenu;

private:
    void ShowTable();
    void ShowCurrentBoat();
    void ShowCoefficients(const TQVRBoat2* boat);
    // The current row's boat read as the extended boat; nothing, after showing the error, when
    // there is no row or its record cannot be read.
    std::unique_ptr<TQVRBoat2> CurrentBoat();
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
