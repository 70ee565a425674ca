/*
 * Checks how a path's ending becomes a numeric file type, and when the factory hands out no
 * handler. The type lookup is driven by a table of paths, while the handler tests cover only the
 * refusals, by path and by code.
 */
#include "FileHandling.h"
#include "FileHandlingFactory.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The type is 0 to 3 for a known ending and -1 for none.
struct PathType
{
    const char *path;
    int type;
};

// Names the case by its path, where the test list would show the record's bytes.
void PrintTo(const PathType &p, std::ostream *out)
{
    *out << '"' << p.path << "\" -> " << p.type;
}

class FileTypeOfPathTest : public ::testing::TestWithParam<PathType>
{
};

TEST_P(FileTypeOfPathTest, GivesTheCodeOfTheWholeTextAfterTheLastDot)
{
    EXPECT_EQ(FileHandlingFactory::fileTypeOfPath(QString::fromUtf8(GetParam().path)),
              GetParam().type)
        << GetParam().path;
}

// The lookup ignores case but not folders: data.old/model has old/model after its last dot, so it
// gives -1, as does an ending with a trailing space. A bare .stl still counts as type 0.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileTypeOfPathTest,
    ::testing::Values(PathType{"model.stl", 0}, PathType{"model.STL", 0},
                      PathType{"/home/u/Model.Stl", 0}, PathType{"part.ply", 1},
                      PathType{"a.b.ply", 1}, PathType{"layers.SLC", 2},
                      PathType{"mesh.vstl", 3}, PathType{"mesh.VSTL", 3},
                      PathType{"model", -1}, PathType{"", -1}, PathType{"model.", -1},
                      PathType{".stl", 0}, PathType{"model.stl.bak", -1},
                      PathType{"model.stl2", -1}, PathType{"model.st", -1},
                      PathType{"model.stl ", -1}, PathType{"data.old/model", -1},
                      PathType{"data.stl/model", -1}, PathType{"data.old/model.ply", 1},
                      PathType{"C:\\prints.v2\\part", -1}, PathType{"model.obj", -1}));

TEST(FileHandlingFactoryTest, GivesNoHandlerForAPathOfNoFormat)
{
    EXPECT_EQ(FileHandlingFactory::create(QStringLiteral("model.obj"), nullptr), nullptr);
    EXPECT_EQ(FileHandlingFactory::create(QStringLiteral("data.old/model"), nullptr), nullptr);
    EXPECT_EQ(FileHandlingFactory::create(QString(), nullptr), nullptr);
}

TEST(FileHandlingFactoryTest, GivesNoHandlerForACodeOutsideTheTable)
{
    // The known codes run from 0 to 3, so -1 and 4 are the nearest values on either side.
    EXPECT_EQ(FileHandlingFactory::createByType(-1), nullptr);
    EXPECT_EQ(FileHandlingFactory::createByType(4), nullptr);
}

TEST(FileHandlingFactoryTest, IsOneInstanceForTheRun)
{
    // Two null pointers would compare equal, so null is ruled out first.
    ASSERT_NE(FileHandlingFactory::instance(), nullptr);
    EXPECT_EQ(FileHandlingFactory::instance(), FileHandlingFactory::instance());
}

} // namespace
