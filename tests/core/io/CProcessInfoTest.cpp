// Whether a process runs: the answer that decides whether another editor's
// recovery data and temporary files may be taken.
#include "CChildProcess.h"
#include "CProcessInfo.h"

#include <gtest/gtest.h>

TEST(CProcessInfoTest, TellsRunningFromEndedProcesses)
{
    EXPECT_TRUE(CProcessInfo::IsRunning(CProcessInfo::CurrentId()));
    CChildProcess child;
    ASSERT_GT(child.Id(), 0);
    EXPECT_NE(child.Id(), CProcessInfo::CurrentId());
    EXPECT_TRUE(CProcessInfo::IsRunning(child.Id()));
    const long ended = CChildProcess::EndedId();
    ASSERT_GT(ended, 0);
    EXPECT_FALSE(CProcessInfo::IsRunning(ended));
}

TEST(CProcessInfoTest, IdsThatNameNoProcessCountAsRunning)
{
    // Nothing of a process that cannot be told is taken.
    for (long id : {0L, -1L})
        EXPECT_TRUE(CProcessInfo::IsRunning(id)) << id;
}
