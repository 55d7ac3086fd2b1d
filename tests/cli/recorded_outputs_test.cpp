// The drawings every command writes on the bundled sample, byte for byte: the saved drawing, the
// diagrams' own files in the work folder and the R12 form of the saved drawing, compared by
// digest with outputs recorded once and read by ezdxf. A change in how entities are written
// that alters a single byte shows here. Linux only: other C libraries may round the maths in
// the last digit and so write other, equally right, numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "dxf/drawing_saver.h"
#include "dxf/dxf_reader.h"
#include "python_checks.h"

namespace vorn::cli {
namespace {

namespace fs = std::filesystem;

struct RecordedRun {
  std::string name;
  std::vector<std::string> args;  // after the drawing; -o and --work-dir are added
  std::string digests;            // "file digest" a line, as Digests() lists them
  bool fromR12 = false;           // run on the R12 form of the sample
};

// FNV-1a, 64 bits: enough to tell two outputs apart, and written here so no library is needed.
std::string Digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

const std::vector<RecordedRun>& Runs() {
  static const std::vector<RecordedRun> runs{
      {"hourly-winter",
       {"hourly", "--building-layer", "建物", "--lat", "35:41:00", "--north", "90", "--season",
        "winter", "--plane", "4", "--hours", "8-16/1"},
       "hourly-winter.dxf ac5e3f9548b242bc\n"
       "hourly-winter-r12.dxf 7d5754487942ea3f\n"
       "VORN_1.dxf f9858be2b7cf7d30\n"},
      {"hourly-summer",
       {"hourly", "--building-layer", "建物", "--lat", "34:41", "--season", "summer", "--hours",
        "9-15/0.5"},
       "hourly-summer.dxf bb4562dd5f197f2c\n"
       "hourly-summer-r12.dxf e68c0122fc635394\n"
       "VORN_1.dxf 5570bbe89fec582f\n"},
      {"hourly-date-sun",
       {"hourly", "sun", "--building-layer", "建物", "--lat", "35:41", "--date", "2026-05-14",
        "--longitude", "139.7", "--standard-time", "--hours", "9-15/1", "--dxf", "--at",
        "0,-20000"},
       "hourly-date-sun.dxf d7179ce8b4b73695\n"
       "hourly-date-sun-r12.dxf ca704e3ae2f8f356\n"
       "VORN_1.dxf 5bcc7b1b017f8ad1\n"},
      {"isochrones",
       {"isochrones", "--building-layer", "建物", "--lat", "35:41:00", "--north", "90", "--season",
        "winter", "--plane", "4", "--hours", "8-16"},
       "isochrones.dxf 52c4b61a1099ce25\n"
       "isochrones-r12.dxf ad1ea1183cd45703\n"
       "VORN_1.dxf 3e099ccccac66fb1\n"},
      {"isochrones-levels",
       {"isochrones", "--building-layer", "建物", "--lat", "34:41", "--season", "equinox",
        "--levels", "1.5,2.5,4.0", "--set", "Touji.kankaku2=2"},
       "isochrones-levels.dxf 4b65fbe0c2341dac\n"
       "isochrones-levels-r12.dxf fb4f2526040dd3dd\n"
       "VORN_1.dxf 314f1aa7243d3474\n"},
      {"wall",
       {"wall", "--building-layer", "建物", "--wall-layer", "隣地壁面", "--lat", "35:41:00",
        "--season", "winter", "--north", "90", "--hours", "8-16/0.5"},
       "wall.dxf 50b2ef10c498ef3c\n"
       "wall-r12.dxf 4e52f987bac7ab6f\n"
       "VORN_1.dxf a24014cb60f4f927\n"},
      {"wall-placed-block",
       {"wall", "--building-layer", "建物", "--wall-layer", "隣地壁面", "--lat", "43:03",
        "--season", "winter", "--set", "Hekimen.senjou=0", "--set", "Hekimen.block=1", "--at",
        "0,-40000"},
       "wall-placed-block.dxf f3323f57f8d1e5a1\n"
       "wall-placed-block-r12.dxf d11827c28accb326\n"
       "VORN_1.dxf 2465ed02a7bb41e7\n"},
      {"boundary",
       {"boundary", "--site-layer", "敷地"},
       "boundary.dxf e612510135fb63cc\n"
       "boundary-r12.dxf 5e01492556c7ef14\n"
       "VORN_1.dxf b1c52b85eeb3b593\n"},
      {"preview",
       {"preview", "--building-layer", "建物", "--view", "30,20", "--footprint", "off", "--at",
        "120000,10000"},
       "preview.dxf 6935488e17da373b\n"
       "preview-r12.dxf f40c06cc237be40a\n"},
      {"points-annotate",
       {"points", "annotate", "--building-layer", "建物", "--points-layer", "特定点", "--tenth",
        "--at", "60000,-20000"},
       "points-annotate.dxf fc1e9a9096de3d0b\n"
       "points-annotate-r12.dxf 1369ed1a4ed4c3a0\n"},
      {"sky-marks",
       {"sky", "--building-layer", "建物", "--points-layer", "測定点", "--set", "Tenku.Menseki=2"},
       "sky-marks.dxf 1011337b78b73845\n"
       "sky-marks-r12.dxf e2496a9b31598da5\n"},
      {"sky-draw-b",
       {"sky", "sky-draw", "--building-layer", "建物", "--points-layer", "測定点", "--set",
        "Tenku.Menseki=1", "--type", "B", "--at", "0,-60000"},
       "sky-draw-b.dxf c789fcfdf2d02cd5\n"
       "sky-draw-b-r12.dxf 601d3d9c9208846f\n"
       "VORN_1.dxf d8a8cd59ff231c77\n"},
      {"sky-pick-a",
       {"sky-pick", "--building-layer", "建物", "--set", "Tenku.Menseki=1", "--type", "A",
        "--point", "40000,5000", "--at", "0,-60000", "--table-at", "20000,-60000",
        "--position-table-at", "40000,-60000"},
       "sky-pick-a.dxf 6a30a504c6df7669\n"
       "sky-pick-a-r12.dxf 920ac98955ac4268\n"
       "VORN_1.dxf 41a0b03a56d8b822\n"},
      {"sky-pick-b",
       {"sky-pick", "--building-layer", "建物", "--set", "Tenku.Menseki=2", "--type", "B",
        "--point", "60000,5000", "--at", "150000,20000", "--table-at", "200000,20000",
        "--position-table-at", "250000,20000", "--set", "Tenku.Hatch=5"},
       "sky-pick-b.dxf e2b28c01b75a3ad1\n"
       "sky-pick-b-r12.dxf 41ea98db9edf2228\n"
       "VORN_1.dxf a9404dd078373b48\n"},
      {"sky-points-conforming",
       {"sky-points", "sky", "--line", "20000,5000,80000,5000", "--rule", "road", "--road-width",
        "8", "--prefix", "Q", "--building-layer", "建物", "--conforming-layer", "建物"},
       "sky-points-conforming.dxf 1b4fcf65ac14e700\n"
       "sky-points-conforming-r12.dxf 2648623f85221471\n"
       "VORN_1.dxf 0679fc5242e79f97\n"},
      {"shadow-check",
       {"shadow-check", "--building-layer", "建物", "--site-layer", "敷地", "--lat", "35:41",
        "--plane", "4", "--period", "8-16", "--limits", "4,2.5", "--road", "50000,9000,6"},
       "shadow-check.dxf 7c4d4a8499c7f7dd\n"
       "shadow-check-r12.dxf 2cd674e9fc0bf8c1\n"
       "VORN_1.dxf 1ef4f2f56dbfb0ab\n"},
      {"sun-dxf",
       {"sun", "--lat", "34:41", "--season", "equinox", "--hours", "8-16/2", "--dxf", "--at",
        "10000,-30000"},
       "sun-dxf.dxf 8ce968f8d6271b2c\n"
       "sun-dxf-r12.dxf 79afede7d6149656\n"
       "VORN_1.dxf 75614c552f2d5993\n"},
      {"round-trip",
       {},
       "round-trip.dxf 1011337b78b73845\n"
       "round-trip-r12.dxf e2496a9b31598da5\n"},
      {"r12-hourly",
       {"hourly", "--building-layer", "建物", "--lat", "35:41:00", "--season", "summer"},
       "r12-hourly.dxf afae3ae81690e974\n"
       "r12-hourly-r12.dxf 784a59317aeb9c3b\n"
       "VORN_1.dxf 18522b9483b775b2\n",
       true},
  };
  return runs;
}

// What ezdxf's audit finds wrong in the files (paths each after a blank); "ok" when nothing.
std::string EzdxfAudit(const std::string& files) {
  return vorn::testing::RunPython(
             "-c \"import sys, ezdxf\n"
             "for name in sys.argv[1:]:\n"
             "    auditor = ezdxf.readfile(name).audit()\n"
             "    if auditor.has_errors: print(name, [e.message for e in auditor.errors])\n"
             "print('ok')\"" +
             files)
      .output;
}

class RecordedOutputs : public BatchTest {
 protected:
  // Every drawing the run wrote, and the R12 form of the saved one, with their digests.
  std::string Digests(const RecordedRun& run, std::vector<fs::path>& files) {
    const fs::path result = dir / (run.name + ".dxf");
    const fs::path r12 = dir / (run.name + "-r12.dxf");
    vorn::testing::WriteFile(r12, dxf::WriteDrawingR12(dxf::ReadDxfFile(result)));
    files = {result, r12};
    std::vector<fs::path> work;
    for (const auto& entry : fs::directory_iterator(dir / (run.name + "-work"))) {
      if (entry.path().extension() == ".dxf") work.push_back(entry.path());
    }
    std::sort(work.begin(), work.end());
    files.insert(files.end(), work.begin(), work.end());
    std::string digests;
    for (const auto& file : files) {
      digests += file.filename().string() + " " + Digest(Slurp(file)) + "\n";
    }
    return digests;
  }

  // VORN_RECORDED_OUTPUTS names a folder to keep the outputs in, for a look at what changed.
  static void Keep(const std::vector<fs::path>& files, const std::string& name) {
    const char* folder = std::getenv("VORN_RECORDED_OUTPUTS");
    if (!folder) return;
    const fs::path target = fs::path(folder) / name;
    fs::create_directories(target);
    for (const auto& file : files) {
      fs::copy_file(file, target / file.filename(), fs::copy_options::overwrite_existing);
    }
  }
};

TEST_F(RecordedOutputs, EveryCommandWritesTheRecordedBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "the recorded numbers are those of the GNU C library";
#endif
  const std::string r12Sample = At("sample-r12.dxf");
  vorn::testing::WriteFile(r12Sample, dxf::WriteDrawingR12(dxf::ReadDxfFile(Sample())));
  std::string allFiles;
  for (const RecordedRun& run : Runs()) {
    std::vector<std::string> args{run.fromR12 ? r12Sample : Sample()};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const std::vector<std::string> output{"-o", At(run.name + ".dxf"), "--work-dir",
                                          At(run.name + "-work")};
    args.insert(args.end(), output.begin(), output.end());
    fs::create_directories(dir / (run.name + "-work"));
    ASSERT_EQ(Run(args), kExitSuccess) << run.name << ": " << err.str();
    std::vector<fs::path> files;
    EXPECT_EQ(Digests(run, files), run.digests) << run.name;
    Keep(files, run.name);
    for (const auto& file : files) allFiles += " " + file.string();
  }
  VORN_SKIP_WITHOUT_PYTHON();
  EXPECT_EQ(EzdxfAudit(allFiles), "ok\n");
}

// Every kind of entity the drawings hold (thickness, extrusion, ellipses, inserts with
// attributes …), written by both writers: each changed, so the saver writes it anew, and each
// added once more, and the whole drawing as R12.
struct RecordedDrawing {
  std::string fixture;
  std::string digests;  // saved, then R12
  // ezdxf reads the outputs; it cannot read the "\U+XXXX" escapes of names in one fixture.
  bool ezdxfReads = true;
};

TEST_F(RecordedOutputs, EveryEntityKindIsWrittenAsRecorded) {
#ifdef _WIN32
  GTEST_SKIP() << "the recorded numbers are those of the GNU C library";
#endif
  const RecordedDrawing drawings[] = {
      {"r12_cp932.dxf", "db2f50a4c3695cd0 22d3a9d45c344442"},
      {"r12_unicode_escapes.dxf", "57879d0455fec9e3 5401a6085eb49d02", false},
      {"r2000_cp932.dxf", "b077452efd9d9fce 0b97c2465bf4ea09"},
      {"r2018_utf8.dxf", "d4b53292007021da 0b97c2465bf4ea09"},
  };
  std::string allFiles;
  for (const RecordedDrawing& d : drawings) {
    dxf::Drawing drawing =
        dxf::ReadDxfFile(std::string(VORN_SOURCE_DIR) + "/tests/dxf/fixtures/" + d.fixture);
    const auto changeAndRepeat = [](std::vector<dxf::Entity>& entities) {
      const std::size_t read = entities.size();
      for (std::size_t i = 0; i < read; ++i) {
        entities[i].common.colour = 3;
        dxf::Entity added = entities[i];
        added.common.handle.clear();
        added.source = {};
        entities.push_back(added);
      }
    };
    const std::string r12 = dxf::WriteDrawingR12(drawing);
    changeAndRepeat(drawing.entities);
    for (auto& block : drawing.blocks) changeAndRepeat(block.entities);
    const std::string saved = dxf::WriteDrawing(drawing).bytes;
    EXPECT_EQ(Digest(saved) + " " + Digest(r12), d.digests) << d.fixture;
    const fs::path files[] = {dir / (d.fixture + "-saved.dxf"), dir / (d.fixture + "-r12.dxf")};
    vorn::testing::WriteFile(files[0], saved);
    vorn::testing::WriteFile(files[1], r12);
    Keep({files[0], files[1]}, "fixtures");
    if (d.ezdxfReads) allFiles += " " + files[0].string() + " " + files[1].string();
  }
  VORN_SKIP_WITHOUT_PYTHON();
  EXPECT_EQ(EzdxfAudit(allFiles), "ok\n");
}

}  // namespace
}  // namespace vorn::cli
