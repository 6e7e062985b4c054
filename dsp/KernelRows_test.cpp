// Every kernel cell of the vector-kernel families, with its row: at level 9 each cell of row
// Standard holds an AVX-512 form, and only the kernels that keep a slower form above level 8
// have another row. The list is checked against the kernels that the dsp headers declare, so
// a kernel added later cannot escape it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dsp/ByteScrambler.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "dsp/Interpolation.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/SegmentKernels.h"
#include "dsp/ShapeKernels.h"

namespace {

struct CellEntry {
    std::string name;
    KernelRow row;
    bool hasAvx512;
    bool avx512AtLevel9;  // the cell's selector takes the AVX-512 form at level 9
    bool avx2AtLevel9;
    bool baselineAtLevel9;
    bool realCellTakesLevel9Form;  // on this processor, at level 9 only
};

template <typename Cell, KernelRow Row, const typename Cell::Forms& Forms>
CellEntry Entry(const char* name, const Cell& real)
{
    const auto at9 = kernelselecttest::ChosenAt<9>(Forms, Row);
    return {name,
            Row,
            Forms.avx512 != nullptr,
            Forms.avx512 != nullptr && at9 == Forms.avx512,
            at9 == Forms.avx2,
            at9 == Forms.baseline,
            real.Choose() == at9};
}

#define CELL(Name) Entry<Name##Cell, Name##Row, Name##Forms>(#Name, Name)
#define SEGMENT_CELLS(Name) CELL(Name), CELL(Name##Double)

std::vector<CellEntry> AllCells()
{
    return {
        // Float kernels.
        CELL(SumBuffer),
        CELL(NegateBuffer),
        CELL(FillRamp),
        CELL(ClampBuffer),
        CELL(DeinterleavePairs),
        CELL(ScaleBuffer),
        CELL(AccumulateScaled),
        CELL(OffsetAndScaleBuffer),
        CELL(ScaleAndOffsetBuffer),
        CELL(ScaleBufferToPair),
        CELL(AccumulateScaledToPair),
        CELL(MultiplyBuffersToPair),
        CELL(AccumulateProductToPair),
        CELL(MixBuffers),
        CELL(MultiplyConjugate),
        CELL(RaiseToFourth),
        CELL(PanStereo),
        CELL(FindMaximum),
        CELL(FindMinMax),
        CELL(FindPeak),
        CELL(FindMaximumIndex),
        CELL(FindPeakIndex),
        CELL(DotProduct),
        CELL(AddConstant),
        CELL(AccumulateBuffer),
        CELL(ModulateBuffer),
        CELL(MultiplyBuffers),
        CELL(AccumulateProduct),
        CELL(ClampBelow),
        CELL(SquareRootBuffer),
        CELL(ReverseBuffer),
        CELL(ExpBuffer),
        CELL(LogBuffer),
        CELL(SinCosBuffer),
        CELL(PowBuffer),
        CELL(MultiplyComplex),
        CELL(ComplexMagnitude),
        CELL(ComplexPhase),
        // Double kernels.
        CELL(FillRampDouble),
        CELL(ScaleBufferDouble),
        CELL(ScaleAndOffsetDouble),
        CELL(NormalizeVectors2D),
        CELL(TurnVectors2D),
        CELL(RaiseToFourthDouble),
        CELL(MultiplyBuffersDouble),
        CELL(ExpBufferDouble),
        CELL(SinCosBufferDouble),
        // Interpolation and the byte scrambler.
        CELL(CubicInterpolateBuffer),
        CELL(FillPositionList),
        CELL(ScrambleBytes),
        // Lookups, the phase ramp and the oscillators.
        CELL(InterpolateWavetableLinear),
        CELL(InterpolateWavetableCubic),
        CELL(PhaseRamp),
        CELL(OscillateLinear),
        CELL(OscillateCubic),
    // Shape types 1 to 29.
#define DSP_SHAPE_KERNEL(Type, Name) CELL(Render##Name),
#include "dsp/ShapeKernels.def"
        // Segment shapes, float and double results.
        SEGMENT_CELLS(EvaluateLinearRamp),
        SEGMENT_CELLS(EvaluateLinearPoints),
        SEGMENT_CELLS(EvaluateQuadraticRamp),
        SEGMENT_CELLS(EvaluateQuadraticPoints),
        SEGMENT_CELLS(EvaluateRootQuadraticRamp),
        SEGMENT_CELLS(EvaluateRootQuadraticPoints),
        SEGMENT_CELLS(EvaluateCubicRamp),
        SEGMENT_CELLS(EvaluateCubicPoints),
        SEGMENT_CELLS(EvaluateQuarticRamp),
        SEGMENT_CELLS(EvaluateQuarticPoints),
        SEGMENT_CELLS(EvaluateSplitQuarticPoints),
        SEGMENT_CELLS(EvaluateDoublePowerRamp),
        SEGMENT_CELLS(EvaluateDoublePowerPoints),
        SEGMENT_CELLS(EvaluateSplitDoublePowerPoints),
        SEGMENT_CELLS(EvaluateStairsRamp),
        SEGMENT_CELLS(EvaluateStairsPoints),
        SEGMENT_CELLS(EvaluatePulsesRamp),
        SEGMENT_CELLS(EvaluatePulsesPoints),
        SEGMENT_CELLS(EvaluateSawRamp),
        SEGMENT_CELLS(EvaluateSawPoints),
        SEGMENT_CELLS(EvaluateTrianglesRamp),
        SEGMENT_CELLS(EvaluateTrianglesPoints),
        SEGMENT_CELLS(EvaluateSinesRamp),
        SEGMENT_CELLS(EvaluateSinesPoints),
        SEGMENT_CELLS(AccumulateBellRamp),
        SEGMENT_CELLS(AccumulateBellPoints),
    };
}

#undef SEGMENT_CELLS
#undef CELL

TEST(KernelRows, EveryStandardCellTakesItsAvx512FormAtLevel9)
{
    // The kernels that keep a slower form above level 8: the line points and the bells their
    // AVX2 form, the position list its one form, the byte scrambler its baseline.
    const std::set<std::string> avx2Above8 = {"EvaluateLinearPoints", "EvaluateLinearPointsDouble",
                                              "AccumulateBellRamp",   "AccumulateBellRampDouble",
                                              "AccumulateBellPoints", "AccumulateBellPointsDouble"};
    const bool level9 = kernelselecttest::HasAvx512Forms();
    std::set<std::string> names;
    for (const CellEntry& cell : AllCells()) {
        SCOPED_TRACE(cell.name);
        EXPECT_TRUE(names.insert(cell.name).second) << "listed twice";
        if (avx2Above8.count(cell.name)) {
            EXPECT_EQ(cell.row, KernelRow::Avx2AboveLevel8);
            EXPECT_TRUE(cell.avx2AtLevel9);
        } else if (cell.name == "FillPositionList") {
            EXPECT_EQ(cell.row, KernelRow::SingleForm);
            EXPECT_TRUE(cell.baselineAtLevel9);
        } else if (cell.name == "ScrambleBytes") {
            EXPECT_EQ(cell.row, KernelRow::BaselineAboveLevel8);
            EXPECT_TRUE(cell.baselineAtLevel9);
        } else {
            EXPECT_EQ(cell.row, KernelRow::Standard);
            EXPECT_TRUE(cell.hasAvx512) << "no AVX-512 form";
            EXPECT_TRUE(cell.avx512AtLevel9);
        }
        EXPECT_FALSE(cell.hasAvx512 && cell.row != KernelRow::Standard) << "an AVX-512 form its row never takes";
        if (level9) {
            EXPECT_TRUE(cell.realCellTakesLevel9Form) << "the real cell chooses another form on this processor";
        }
    }
}

// The names of the kernels that the headers of dsp/ declare.
std::set<std::string> DeclaredKernels()
{
    const std::regex declaration(
        R"(^(?:DSP_KERNEL|DSP_AVX512_KERNEL|DSP_SINGLE_FORM_KERNEL|DSP_SHAPE_KERNEL|DSP_SHAPE_AVX512_KERNEL)\((\w+))");
    const std::regex cell(R"(^using (\w+)Cell = KernelCell<)");
    // The entries of a kernel table (the shape kernels' .def), declared by their includers as
    // RenderName.
    const std::regex shapeEntry(R"(^DSP_SHAPE_KERNEL\(\d+, (\w+)\))");
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(QUARRIO_SOURCE_DIR) / "dsp")) {
        const bool header = file.path().extension() == ".h";
        const bool table = file.path().extension() == ".def";
        if (!header && !table)
            continue;
        std::ifstream in(file.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (table && std::regex_search(line, match, shapeEntry))
                names.insert("Render" + match[1].str());
            else if (header && (std::regex_search(line, match, declaration) || std::regex_search(line, match, cell)))
                names.insert(match[1]);
        }
    }
    return names;
}

TEST(KernelRows, TheListHoldsEveryDeclaredKernel)
{
    std::set<std::string> listed;
    for (const CellEntry& cell : AllCells())
        listed.insert(cell.name);
    const std::set<std::string> declared = DeclaredKernels();
    for (const std::string& name : declared)
        EXPECT_TRUE(listed.count(name)) << name << " is declared in dsp/ but not listed";
    for (const std::string& name : listed)
        EXPECT_TRUE(declared.count(name)) << name << " is listed but no header of dsp/ declares it";
}

}  // namespace
