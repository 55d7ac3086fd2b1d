#include "cad/diagram_insertion.h"

#include <optional>
#include <system_error>

#include "dxf/code_page.h"

namespace vorn::cad {
namespace {

std::string WordOr(const InsertionRequest& request, const char* fallback) {
  return request.commandWord.empty() ? std::string(fallback) : request.commandWord;
}

std::string Quoted(bool exploded, const std::string& file) {
  return std::string("\"") + (exploded ? "*" : "") + file + "\"";
}

int UnitCode(const CadValue& value) { return static_cast<int>(CadValueToDouble(value)); }

// INSUNITSDEFSOURCE set to the units the CAD converts into, for the life of the object. "-INSERT
// ... Units: <INSUNITS specified for the inserted block> Conversion: <conversion scale>"
// (-INSERT); "INSUNITSDEFSOURCE: Sets source content units value when INSUNITS is set to 0";
// "INSUNITSDEFTARGET: Sets target drawing units value when INSUNITS is set to 0" (AutoCAD
// system variables). An R12 file has no $INSUNITS, so its units are INSUNITSDEFSOURCE; the
// target is the drawing's INSUNITS, or INSUNITSDEFTARGET when that is 0. Making the source
// equal the target gives the conversion 1 on every CAD that follows these rules, without
// changing the files or the typed scales. The variable is kept in the registry, not the
// drawing, which is why it is put back.
class FilesInDrawingUnits {
 public:
  explicit FilesInDrawingUnits(CadDocument& document) : document_(document) {
    try {
      const int drawingUnits = UnitCode(document.GetVariable("INSUNITS"));
      const int target =
          drawingUnits != 0 ? drawingUnits : UnitCode(document.GetVariable("INSUNITSDEFTARGET"));
      const CadValue source = document.GetVariable("INSUNITSDEFSOURCE");
      if (UnitCode(source) == target) return;
      document.SetVariable("INSUNITSDEFSOURCE", CadValue{int32_t{target}});
      previous_ = source;
    } catch (const CadError&) {
      // No such variables: the CAD converts nothing.
    }
  }
  ~FilesInDrawingUnits() {
    if (!previous_) return;
    try {
      document_.SetVariable("INSUNITSDEFSOURCE", *previous_);
    } catch (const CadError&) {
      // The CAD went away: nothing is left to put right.
    }
  }
  FilesInDrawingUnits(const FilesInDrawingUnits&) = delete;
  FilesInDrawingUnits& operator=(const FilesInDrawingUnits&) = delete;

 private:
  CadDocument& document_;
  std::optional<CadValue> previous_;
};

}  // namespace

void SendInsertionCommand(CadDocument& document, const InsertionRequest& request,
                          const std::string& file) {
  FilesInDrawingUnits units(document);
  document.SendCommand(InsertionCommandText(request, file));
}

void PromptPlacement(CadDocument& document, std::string_view what) {
  document.Utility()->Prompt("\r\n" + std::string(what) + "の挿入点を指定: ");
}

InsertionRequest Insertion(InsertionForm form, std::string x, std::string y, std::string rotation,
                           std::string commandWord) {
  return InsertionRequest{form, std::move(x), std::move(y), std::move(rotation),
                          std::move(commandWord)};
}

bool IsExplodedInsertion(InsertionForm form) {
  return form != InsertionForm::kBlockByUser && form != InsertionForm::kBlockRotated;
}

std::string InsertionCommandText(const InsertionRequest& request, const std::string& file) {
  const std::string point = request.x + "," + request.y;
  const std::string name = Quoted(IsExplodedInsertion(request.form), file);
  switch (request.form) {
    case InsertionForm::kExplodedAtOrigin:
      return WordOr(request, "-INSERT") + "\r" + name + "\r" + "0,0 1 0" + "\r";
    case InsertionForm::kExplodedAtOriginSplit:
      return WordOr(request, "-InSERT") + "\r" + name + "\r" + "0,0" + "\r" + "1 0" + "\r";
    case InsertionForm::kExplodedAtPoint:
      return WordOr(request, "-InSERT") + "\r" + name + "\r" + point + "\r" + "1 0" + "\r";
    case InsertionForm::kExplodedAtPointBlank:
      return WordOr(request, "-INSERt") + "\r" + name + "\r" + point + "\r" + "1 0 ";
    case InsertionForm::kExplodedRotated:
      return WordOr(request, "-INSERT") + "\r" + name + "\r" + point + "\r" + "1.0" + "\r" +
             request.rotation + "\r";
    case InsertionForm::kBlockRotated:
      // A block kept whole asks two scales after the point: "X scale factor <1> / Corner /
      // XYZ: ... Y scale factor <default=X>: ... Rotation angle <0>:" (AutoCAD LT, INSERT), so
      // "x,y 1.0 rotation" would make the rotation its Y scale and leave the command waiting.
      // Given as options before the point, scale and rotation are settled and the point ends
      // the command.
      return WordOr(request, "-INSERT") + "\r" + name + "\r" + "S" + "\r" + "1.0" + "\r" + "R" +
             "\r" + request.rotation + "\r" + point + "\r";
    case InsertionForm::kBlockByUser:
      return WordOr(request, "-INSERT") + "\r" + name + "\r" + "S" + "\r" + "1.0" + "\r" + "R" +
             "\r" + request.rotation + "\r";
  }
  return "";
}

std::optional<SavedDiagram> SaveDiagramFile(CadDocument& document, const DxfDocument& dxf,
                                            const std::filesystem::path& folder,
                                            const CadLink& link) {
  SavedDiagram saved;
  saved.blockName = NextBlockName(document, kBlockPrefix);
  saved.file = folder / (saved.blockName + ".dxf");
  try {
    dxf.SaveToFile(saved.file, kCadEncoding);
  } catch (const std::exception& e) {
    // Silently dropping a diagram the user waited for would look like success.
    link.messages.ShowMessage("DXF ファイルを保存できません: " + saved.file.string() + "\n" +
                              e.what());
    return std::nullopt;
  }
  link.clock.Sleep(100);
  std::error_code ec;
  if (!std::filesystem::exists(saved.file, ec)) return std::nullopt;
  return saved;
}

void InsertSavedDiagram(CadApplication& application, CadDocument& document,
                        const SavedDiagram& saved, const InsertionRequest& request,
                        const CadLink& link) {
  SendInsertionCommand(document, request, saved.file.string());
  if (IsExplodedInsertion(request.form) && link.TargetProgID.find("PCAD") != std::string::npos) {
    WaitCadIdle(application, 100, link);
    DeleteBlockDef(document, saved.blockName);
  }
}

std::optional<SavedDiagram> SaveAndInsertDiagram(CadApplication& application, CadDocument& document,
                                                 const DxfDocument& dxf,
                                                 const std::filesystem::path& folder,
                                                 const InsertionRequest& request,
                                                 const CadLink& link) {
  auto saved = SaveDiagramFile(document, dxf, folder, link);
  if (saved) InsertSavedDiagram(application, document, *saved, request, link);
  return saved;
}

}  // namespace vorn::cad
