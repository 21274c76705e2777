// TListRMS, the certificate browser: the content of an MDI child window in which a user browses a
// certificate collection file. The grid lists the boats of the window's own certificate table
// (a click on a title sorts the grid, not the table); for the current row the drawing frame shows
// the curve chosen in the selector and the boat's polar diagram. "Check next" walks on in the
// grid's order from the current boat to the first whose chosen curve fails its check. Only the
// current row's certificate is ever read, once each time the row changes: scrolling reads table
// cells alone. For the current boat the window also lists the single-number coefficients its
// certificate sets and exports its curve table, Expedition polar and routing polars (to a file,
// atomically, or the curve table to the clipboard), the same texts as `qvr export`, from the
// grid's context menu or the bar. The window owns its table; it deletes itself when closed.
//
// Its widgets and actions are its own; tests find them by their object names: "boatsView" (the
// grid), "curveSelector", "checkNextButton", "drawingFrame", "coefficientsView", "boatMenu",
// "gridSplitter" and the actions "exportCurveTableAction", "exportExpeditionAction",
// "exportPolarAction", "copyCurveTableAction" and "compareWithAction".
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace qvr {

class CertificateSortModel;
class CertificateTableModel;
class TDMRMS;
class TDrawFrame;
class TFrozenTableView;
class TQVRBoat2;
class UserPrompts;

class TListRMS : public QWidget {
    Q_OBJECT

public:
    // Loads the collection; the loader's error is raised and no window exists.
    TListRMS(const QString& ARMS, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TListRMS() override;

    // The file of the table shown.
    QString RMS() const;
    // Shows another collection in a new table, in the file's order; when it does not load, the
    // error is raised and the window keeps the table it showed.
    void SetRMS(const QString& fileName);

    QSize sizeHint() const override;

private:
    void CreateActions();
    void CreateWidgets();

    void ShowTable();
    void ShowCurrentBoat();
    void ShowCoefficients();
    void GridTitleButtonClick(int column);
    void GoToRow(int row);
    // The current row as the grid shows it, and the table's row behind it; -1 when none.
    int CurrentRow() const;
    int CurrentTableRow() const;

    // "Check next": from the row after the current one (the first after the last) on to the
    // first boat whose chosen curve fails, with one beep; else to the last row, silently.
    void CheckNext();
    // "Export Curve Table…", "Export Expedition Polar…", "Copy Curve Table": the current boat's
    // texts, byte for byte what `qvr export curves` and `qvr export expedition` write. A file
    // that cannot be written shows the error and writes nothing.
    void ExportCurveTable();
    void ExportExpeditionPolar();
    void CopyCurveTable();
    // "Export Polar…": the current boat's polar for a routing program, in the layout of the file
    // type the user picks, byte for byte what `qvr export polar` writes.
    void ExportRoutingPolar();
    // "Compare with…": the current boat's certificate beside one from another collection.
    void CompareWith();

    // First, so that a file that does not load leaves no widget behind.
    UserPrompts& prompts_;
    std::unique_ptr<TDMRMS> FDM;
    // The current row's boat as read for the pictures; nothing when there is no row or its record
    // cannot be read. The coefficients and the exports are this boat's.
    std::unique_ptr<TQVRBoat2> boat_;

    CertificateTableModel* boats_ = nullptr;
    CertificateSortModel* sortedBoats_ = nullptr;  // the grid's order
    int sortedColumn_ = -1;

    QAction* exportCurveTableAction_ = nullptr;
    QAction* exportExpeditionAction_ = nullptr;
    QAction* exportPolarAction_ = nullptr;
    QAction* copyCurveTableAction_ = nullptr;
    QAction* compareWithAction_ = nullptr;

    TFrozenTableView* boatsView_ = nullptr;
    QMenu* boatMenu_ = nullptr;
    QComboBox* curveSelector_ = nullptr;
    TDrawFrame* drawingFrame_ = nullptr;
    QTableWidget* coefficientsView_ = nullptr;
};

// Opens a browser on a file as a child of the MDI area and shows it; when the file does not load,
// shows the error instead and returns nullptr.
QMdiSubWindow* OpenCertificateBrowser(QMdiArea& area, const QString& fileName,
                                      UserPrompts& prompts);

}  // namespace qvr
