// The listing filter: its conditions and the text written to the log.
#include "data/nfse_list_filter.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(NfseListFilterTest, ConditionsFollowTheSetElements) {
  NfseListFilter filter;
  filter.periodStart = "2021-05-01";
  filter.periodEnd = "2021-05-31";
  filter.status = NfseStatusSelection::Open;
  filter.rpsId = "7";
  // The base condition always comes first. Then come period start, period end, status and ID, each
  // parameter echoed as "[NAME = value]". Open excludes statuses 1 and 3.
  EXPECT_EQ(DescribeNfseListFilter(filter),
            "A.STATUS IS NOT NULL AND CONVERT(date, A.DT_EMIS) >= CONVERT(date, :DATAINICIAL) "
            "[DATAINICIAL = 2021-05-01] AND CONVERT(date, A.DT_EMIS) <= CONVERT(date, :DATAFINAL) "
            "[DATAFINAL = 2021-05-31] AND COALESCE(A.STATUS,0) not in (1, 3) AND A.ID = :ID [ID = 7]");
  // An empty filter keeps only the base condition.
  EXPECT_EQ(DescribeNfseListFilter(NfseListFilter{}), "A.STATUS IS NOT NULL");
  filter.status = NfseStatusSelection::Issued;
  // Issued selects status 1 exactly.
  EXPECT_NE(DescribeNfseListFilter(filter).find("COALESCE(A.STATUS,0) = 1"), std::string::npos);
}

TEST(NfseListFilterTest, BranchAloneDropsPeriodAndStatusButKeepsTheRps) {
  NfseListFilter filter;
  filter.periodStart = "2021-05-01";
  filter.periodEnd = "2021-05-31";
  filter.status = NfseStatusSelection::Issued;
  filter.rpsId = "7";
  // Restricting to a branch drops the period and status conditions. It adds the CD_FILIAL
  // condition but keeps the RPS ID.
  filter.RestrictToBranch("3");
  EXPECT_EQ(DescribeNfseListFilter(filter),
            "A.STATUS IS NOT NULL AND A.CD_FILIAL = :CD_FILIAL [CD_FILIAL = 3] AND A.ID = :ID [ID = 7]");
}

TEST(NfseListFilterTest, OnlyThePeriodParametersAreDates) {
  // The fields are filled in declaration order. With status None, every other condition is
  // present.
  NfseListFilter filter{"2021-05-01", "2021-05-31", NfseStatusSelection::None, "3", "7"};
  // isDate is true only for the two period parameters. The base condition, which has no parameter,
  // must be false.
  for (const NfseListCondition& c : NfseListConditions(filter, SqliteDialect()))
    EXPECT_EQ(c.isDate, c.param == "DATAINICIAL" || c.param == "DATAFINAL") << c.sql;
}

}  // namespace
}  // namespace morvik
