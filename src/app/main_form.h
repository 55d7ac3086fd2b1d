// TForm1, the main window as a form model: every control of the eight pages as a value, the
// GB_ fields the commands fill, the run control and the handlers. A view renders the controls,
// forwards the user's input to the handlers and redraws after each one (and inside
// Shell::ProcessMessages during long runs). The form reaches the world only through the Shell
// and the CAD link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/form_pages.h"
#include "cad/message_filter.h"
#include "compliance/check_drawing.h"
#include "geometry/progress.h"
#include "geometry/records.h"
#include "geometry/run_outcome.h"
#include "geometry/workspace.h"

namespace vorn {

namespace cad {
class CadClock;
class CadConnector;
struct CadLink;
class DesktopWindows;
class MainWindowState;
class MessageFilterRegistry;
class WindowSystem;
}  // namespace cad

class DataFolders;
class IniFile;
class Shell;
class TTargetCADForm;
struct ShadowCheckReport;
struct SlopeCheckReport;
struct StudyResults;
struct ResultTable;

inline constexpr std::string_view kApplicationTitle = "Vorn2023";
inline constexpr std::string_view kBuiltInCaption = "Vorn2023.07.28 Beta";
// The item of RadioGroup1 that stands for the day typed into Edit43.
inline constexpr int kDateItem = 3;
// The status label of a run the user stopped.
inline constexpr const char* kRunStoppedCaption = "中止しました";
inline constexpr const char* kLatitudeRangeMessage = "緯度は90度以内で指定して下さい．";
// The shadow check's zone list: the mark of the northern island's classes, and the last item,
// whose plane and period are those of the 時刻 page and whose limits are typed.
inline constexpr const char* kHokkaidoMark = "道";
inline constexpr const char* kTypedLimitsItem = "直接指定";

// The CAD side of the form: the running-object lookup and the desktop services the CAD
// operations need. Off Windows the drawing host supplies them. The COM backend also gives the
// system's message-filter registry and the handle of its filter object; without them (the
// drawing host) no filter is needed. The desktop's windows for the command-line path to
// AutoCAD exist only on Windows; without them that path reports itself unavailable.
struct CadEnvironment {
  cad::CadConnector& connector;
  cad::DesktopWindows& windows;
  cad::CadClock& clock;
  cad::MessageFilterRegistry* filterRegistry = nullptr;
  std::uintptr_t filterHandle = 0;
  cad::WindowSystem* commandLineWindows = nullptr;
};

// A command's body, borrowed for the length of the command: a lambda converts to it, without
// the weight of <functional> in every file that sees the form.
class CommandBody {
 public:
  template <class Body>
  requires(!std::is_same_v<std::remove_cvref_t<Body>, CommandBody>) CommandBody(Body&& body)
      : body_(&body), call_([](void* b) { (*static_cast<std::remove_reference_t<Body>*>(b))(); }) {}
  void operator()() const { call_(body_); }

 private:
  void* body_;
  void (*call_)(void*);
};

// The controls come first, page by page (form_pages.h), back to back from ProgressBar1 to N5.
class TForm1 : public WindowControls,
               public JikokuPage,
               public ToujiPage,
               public TokuteiPage,
               public Tenku1Page,
               public Tenku2Page,
               public Settei1Page,
               public Settei2Page,
               public Tenku3Page,
               public ShasenPage,
               public FormMenus {
 public:
  // The shell and the CAD environment must outlive the form.
  TForm1(Shell& shell, DataFolders folders, CadEnvironment cad);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  // ---- Window ----
  std::string Caption{kBuiltInCaption};
  std::string Title{kApplicationTitle};  // the application title, caption of message boxes
  int ClientWidth = 336;
  int ClientHeight = 261;
  // The outer size with a single fixed border and a caption bar, used to centre the window.
  int Width = 342;
  int Height = 290;
  int Left = 0;
  int Top = 0;
  std::string FontName = "ＭＳ Ｐゴシック";
  int FontHeight = 12;
  bool StayOnTop = false;
  std::string ActiveControl;  // the control with the keyboard focus

  // ---- Fields the commands fill ----
  double GB_kita = 0.0;
  int GB_kisetu = 0;
  double GB_idodo = 0.0, GB_idohun = 0.0, GB_idobyou = 0.0;
  double GB_takasa = 0.0;
  double GB_kaisi = 0.0, GB_owari = 0.0;
  int GB_toujiidx = -1, GB_hyoukaidx = -1;
  double GB_cvsc = 0.0, GB_xcen = 0.0, GB_ycen = 0.0;
  int GB_Draw3dHdeg = 315, GB_Draw3dVdeg = 60;
  TStringGrid* sg = nullptr;  // the grid the grid menu acted on last
  std::string GB_TenMeiA, GB_TenMeiB;
  TAcadPoint IDPOINT1, IDPOINT2;
  std::string MENTAKA;
  double gbzmax = 0.0;

  // ---- Shared state of the runs ----
  Workspace workspace;
  std::string TargetProgID;
  bool RunningFlag = false;

 private:
  // What the form holds of the layers whose headers are heavy (main_form.cpp); the public
  // references below name its parts.
  struct Parts;
  class OwnedParts {
   public:
    explicit OwnedParts(Parts* parts) : parts_(parts) {}
    ~OwnedParts();
    OwnedParts(const OwnedParts&) = delete;
    OwnedParts& operator=(const OwnedParts&) = delete;
    Parts* operator->() const { return parts_; }

   private:
    Parts* parts_;
  };
  OwnedParts parts_;

 public:
  // ---- How the last command ended, and what each study's last run gave ----
  // The end of the last command over every handler it ran (the point entry and the shadow
  // times it runs, say); callers other than the window read this, never the labels.
  RunOutcome lastOutcome;
  StudyResults& results;
  // What the last shadow regulation check found; empty until one completed.
  std::optional<ShadowCheckReport>& LastShadowCheck;
  // What the last slope check found; empty until one completed.
  std::optional<SlopeCheckReport>& LastSlopeCheck;

  TTargetCADForm& TargetCADForm;
  // Retries calls that a busy CAD rejects; registered from start-up to shut-down.
  cad::TMessageFilter MessageFilter;

  // ---- Life cycle ----
  // Start-up, in order: target default, city list, isochrone indices, first page, grid
  // headers, season and first isochrone item, status labels, settings, target caption,
  // stay-on-top, season and area handlers, message filter, top-most placement. The settings
  // come from the settings file.
  void FormCreate();
  // The same start-up on settings from elsewhere (the batch tool's defaults, file and
  // overrides), so every start-up handler runs on them as it would on the file's.
  void FormCreate(const IniFile& settings);
  // Shut-down: settings written, message filter revoked.
  void FormDestroy();

  Shell& shell() { return shell_; }
  const Shell& shell() const { return shell_; }
  CadEnvironment& cad() { return cad_; }
  // The surroundings of the CAD operations for the current target.
  cad::CadLink MakeCadLink();
  // The main window as the CAD operations minimise and restore it.
  cad::MainWindowState& MainWindow();
  const DataFolders& folders() const;

  // The layers of 設定１ the commands draw their results on.
  std::vector<std::string> ResultLayers() const;

  // ---- Commands' helpers ----
  // Runs a command body; a box that is not a number ends it with a message box, refused.
  bool RunCommand(CommandBody body);
  // A message box that neither refuses nor fails the command (a warning, a notice).
  void ShowMessage(std::string_view text);
  // The command ends refused, or failed, with the message box that says why.
  void Refuse(std::string_view message);
  void Fail(std::string_view message);
  // Adds a step's end to the command's outcome (the gravest end stands).
  void RecordOutcome(const RunOutcome& step) { lastOutcome.Merge(step); }

  // Held by every command handler: the outermost starts lastOutcome afresh, the handlers it
  // runs in turn add to it.
  class CommandScope {
   public:
    explicit CommandScope(TForm1& form) : form_(form) {
      if (form_.commandDepth_++ == 0) form_.lastOutcome = {};
    }
    ~CommandScope() { --form_.commandDepth_; }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

   private:
    TForm1& form_;
  };
  // Fills the fields the shadow runs start from (GB_kita, GB_kisetu, GB_idodo, GB_idohun,
  // GB_idobyou, GB_takasa in mm, GB_kaisi, GB_owari) and the sun values of the workspace.
  // Throws ConversionError for a box that is not a number.
  void ReadShadowParameters();
  // The day of the fourth season item with its clock, or nothing for a season. Throws
  // ConversionError for a date, longitude or meridian that cannot be.
  std::optional<SunDay> ReadSunDay() const;
  // GB_idodo, GB_idohun and GB_idobyou from the latitude boxes; throws ConversionError for a
  // box that is not a number and RangeError for a latitude beyond 90 degrees.
  void ReadLatitude();
  // While set, the form's run monitors hand ProgressBar1 to the kernel steps, which move it and
  // let the view process pending events themselves (the sky-factor runs, which have no stop
  // button).
  void SetKernelProgress(bool on);
  bool KernelProgress() const { return kernelProgress_; }

  // ---- Key input ----
  // A key typed into a control: applies the control's filter and Enter behaviour; returns
  // whether the key reaches the box.
  bool KeyPress(std::string_view control, char32_t key);

  // ---- Handlers of this layer ----
  // A chosen city sets the latitude and, when its item gives one, the longitude.
  void ComboBox1Change();
  void CheckBox13Click();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void RadioGroup4Click();
  void UpDown5Click();  // Edit9 shows the position
  void UpDown2Click();  // Edit16 shows the position
  void UpDown6Click();  // Edit14 shows the position
  void Edit6Change();
  void Edit10Change();
  void Edit26Change();
  void Edit41Change();
  void StringGrid1Click();
  void StringGrid2Click();
  void N1Click();
  void N2Click();
  void PageControl1Change();
  void SpeedButton1Click();  // true-north pick
  void SpeedButton4Click();  // target-CAD dialog
  void Button10Click();
  void Button7Click();
  void Button23Click();
  void RunEsc();

  // While the user picks or places something in the drawing no other command may start: every
  // button that starts one is disabled, and given back as it was once the last hold ends.
  void HoldCommands();
  void ReleaseCommands();
  bool CommandsHeld() const { return heldCommands_ > 0; }
  // A button that stops the run in progress rather than starting a command.
  bool IsStopButton(const TButton& button) const;
  // Every button that starts a command (the stop buttons aside).
  std::vector<TButton*> CommandButtons();

  // Button states around the long runs.
  void BeginHourlyRun();
  void EndHourlyRun();
  void BeginIsochroneRun();  // isochrones and wall shadows
  void EndIsochroneRun();
  void BeginPointTimeRun();
  void EndPointTimeRun();

  // The start-up match of the target list: captions and Edit42.
  void ShowTargetCad();
  // Makes a name and ProgID the target (the dialog's OK).
  void ApplyTarget(const std::string& name, const std::string& progId);

  // ---- Commands of the other layers ----
  void Button2Click();  // building pick
  // A mouse button pressed on Button2: the right button enables the menu items that apply
  // and returns true, asking the view to pop PopupMenu2 up at the mouse.
  bool Button2MouseDown(bool rightButton);
  void N6Click();       // both "adopt the earlier pick" items
  void Button3Click();  // hourly shadows
  void DrawVornLine(bool animate);
  void Button17Click();  // animation
  void Button5Click();
  void RunWallDiagram();  // the wall run's body
  void Button6Click();
  void DrawToujikan5A();  // the isochrone run's body
  void Button8Click();
  void Button9Click();
  void Button11Click();
  void Button12Click();
  void Button13Click();
  void Button14Click();
  void Button15Click();
  void Button16Click();
  void Button18Click();
  void Button19Click();
  void Button20Click();
  void DrawDeemedBoundary();  // the deemed boundary's body
  // The shadow regulation check (check_commands.cpp).
  void Button29Click();
  void Button30Click();  // the slope check
  void Button33Click();  // the conforming buildings
  void Button31Click();  // the buildable volume
  // The shadow application set: the check, its line times, the hourly shadows of its period
  // and the shape table.
  void Button32Click();
  void ComboBox2Change();
  void Button21Click();
  void Button22Click();
  void Button24Click();
  void Button25Click();
  void Button26Click();
  void Button27Click();
  void Button28Click();
  void SpeedButton2Click();
  void SpeedButton8Click();
  // The preview's turn and tilt: `up` is the right (or upper) arrow.
  void UpDown3Click(bool up);
  void UpDown4Click(bool up);
  // Redraws the wireframe preview into Image2; with makeDxf also draws it into the CAD as a
  // block that the user places.
  void DrawWaku3D(bool makeDxf);
  void CheckBox1Click();
  void CheckListBox1Click();  // mesh-size read-out
  void RadioGroup5Click();
  void RecalculatePointTimes();  // Button23 while it reads "再計算"

  // ---- Point entry and shadow time at points (point_commands.cpp) ----
  void Button21Click(const TButton& Sender);  // Button21 (mode 1) and Button12 (mode 0)
  void Button22Click(const TButton& Sender);  // Button22 (mode 1) and Button16 (mode 0)
  // Specific points picked with AutoCAD's ID command over its command-line window, then their
  // shadow times and annotation.
  void Button4Click();
  // AryPoint into StringGrid2 (sgno != 0) or StringGrid1, labelled, in order.
  void TempPointsToSG(int sgno);
  void GetTokuteiJikan();
  void DrawNiniText();
  // The names given with points entered from elsewhere (a file), put on the rows of the points
  // at their places in the grid of `sgno` as TempPointsToSG numbers it; a sky verdict is judged
  // again under the new names.
  void NameGridPoints(int sgno,
                      const std::vector<std::pair<TAcadPoint, std::optional<std::string>>>& named);
  // Both result grids as they stand into `results`, after every command that fills them.
  void KeepGridTables();
  // The kept table of the grid the active page shows: what the grid's copy command gives.
  const ResultTable& ShownGridTable() const;

 private:
  void BuildPageJikoku();
  void BuildPageTouji();
  void BuildPageTokutei();
  void BuildPageTenku1();
  void BuildPageTenku2();
  void BuildPageSettei();
  void BuildPageTenku3();
  void BuildPageShasen();
  void Edit26Enter();
  void MirrorAreaChoice(int itemIndex);
  void SetCommandSet(bool enabled);
  // One line when standard time would use the meridian as the chosen city's longitude.
  void WarnOfLongitudeAtMeridian();

  Shell& shell_;
  CadEnvironment cad_;
  // The boxes the mesh-size read-out was worked out from (besides GB_toujiidx, GB_hyoukaidx).
  std::string meshReadoutInputs_;
  bool kernelProgress_ = false;
  int heldCommands_ = 0;
  int commandDepth_ = 0;
  std::vector<std::pair<TButton*, bool>> heldStates_;  // each held button's state before
};

// The command set of the run control: Button2, 3, 4, 5, 6, 8, 9, 11 ("ｱﾆﾒ", Button17, is never
// given back, as it only says that it is not supported).
std::vector<TButton*> CommandSet(TForm1& form);

}  // namespace vorn
