// The 31-point Gauss-Kronrod rule on [-1, 1] in two doubles each: Boost.Math's
// nodes and weights (its 115-digit table, boost::math::quadrature::
// gauss_kronrod<T, 31> and gauss<T, 15> for a 50-digit T), each rounded to
// hi + lo. quadrature_test checks every entry against Boost.Math's table.
//
// Index 0 is the centre; index i > 0 the pair of nodes at +-t_i. The Gauss
// nodes are the Kronrod nodes of even index, the centre among them.
//
// Internal to the numeric programs, never installed.
#ifndef ETUDES_NUMERIC_KRONROD_RULE_H
#define ETUDES_NUMERIC_KRONROD_RULE_H

#include "double_double.h"

namespace etudes::numeric {

struct KronrodRule {
  dd::DD nodes[16];    // t_i
  dd::DD kronrod[16];  // the Kronrod weights
  dd::DD gauss[8];     // the Gauss weights, of the nodes 0, 2, 4, ..., 14
};

inline constexpr KronrodRule kronrod_rule = {
    {
        {0x0p+0, 0x0p+0},
        {0x1.9e4724daa6d9ep-4, 0x1.8bde06522ab7fp-58},
        {0x1.9c0ba62ef04b5p-3, 0x1.23f5e1a144f9p-57},
        {0x1.325c3e695c106p-2, -0x1.c1718e50b9c99p-56},
        {0x1.939c69257d6b6p-2, -0x1.1dcca052d5f94p-56},
        {0x1.f0b94cd0dec85p-2, -0x1.25a06d6d8a4p-56},
        {0x1.245676f08f3a4p-1, 0x1.3ac35477ef5c6p-56},
        {0x1.4d4f71e35996dp-1, -0x1.f966418e11a57p-55},
        {0x1.72e6e181ab3c4p-1, -0x1.999b90cfbc344p-56},
        {0x1.94b1bbdbb28b7p-1, -0x1.1b8282415375fp-56},
        {0x1.b248221fffd63p-1, 0x1.719da5e8c7df8p-57},
        {0x1.cb6641bc8ea03p-1, 0x1.aca29ed483132p-56},
        {0x1.dfe24c4f8b448p-1, -0x1.b23dd394fc5b2p-55},
        {0x1.ef7b7f0234d2ep-1, 0x1.ddcf2d1f921b3p-55},
        {0x1.f9da27c32e6dp-1, 0x1.d72a40ec813b7p-55},
        {0x1.fefa284471223p-1, -0x1.ac474bbadc732p-57},
    },
    {
        {0x1.9f0c36a3b630fp-4, 0x1.d192d348df6d2p-58},
        {0x1.9cc0d76f2b149p-4, 0x1.7cf647e493debp-59},
        {0x1.96370e3230056p-4, -0x1.18117b6978c06p-59},
        {0x1.8bd93e7ca79c3p-4, -0x1.4aee0e37521f5p-59},
        {0x1.7d7250d880badp-4, 0x1.303caf64559bcp-58},
        {0x1.6ac28ca83cf6dp-4, 0x1.e6d834bea8011p-58},
        {0x1.544c38a8f82f5p-4, 0x1.0546cdd7ee558p-61},
        {0x1.3ac6bb18ffcb1p-4, 0x1.9c4369d8b84e3p-59},
        {0x1.1e1f5ae8e046p-4, 0x1.ae9d57c95d905p-60},
        {0x1.fbfb7d37c673ap-5, -0x1.3ed6266821ee6p-59},
        {0x1.b61ee2ef9bab7p-5, -0x1.e3248ebdb60bep-61},
        {0x1.6d477c75a7046p-5, -0x1.2197b82086825p-59},
        {0x1.218eb0f435decp-5, -0x1.f89bd492d01f4p-61},
        {0x1.a12688a63030dp-6, 0x1.1296dbd267032p-61},
        {0x1.ebc7c97ad100fp-7, 0x1.7b788cabd221fp-61},
        {0x1.606b2430691fp-8, -0x1.abd05c8ca9f4p-63},
    },
    {
        {0x1.9ee1575f9c98p-3, -0x1.f6bb93e58a1b4p-57},
        {0x1.96633f1fd02cep-3, -0x1.3dc11631301d4p-59},
        {0x1.7d41fa76dc267p-3, -0x1.6535385ac4504p-62},
        {0x1.5484f30a86ed1p-3, 0x1.ec41827588b4p-57},
        {0x1.1dd73b4963161p-3, -0x1.606a6caadb19ep-57},
        {0x1.b6ec9635f1146p-4, -0x1.4ac8c72225a17p-58},
        {0x1.2038260b5d026p-4, 0x1.8aea2ef65b00ep-62},
        {0x1.f7dc7227a291bp-6, -0x1.cd24a6f6669fep-61},
    },
};

}  // namespace etudes::numeric

#endif
