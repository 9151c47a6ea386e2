/*
 * Gives each new RPS model its issuer and customer blocks, and appends the service lines it owns.
 */
#include "data/rps_model.h"

namespace morvik {

TRpsModel::TRpsModel()
    : prestador_(std::make_unique<TDadosPrestador>()), tomador_(std::make_unique<Ttomador>()) {}

TRpsModel::~TRpsModel() = default;

void TRpsModel::addItenservico(std::unique_ptr<TRpsItenServico> item) {
  items_.push_back(std::move(item));
}

}  // namespace morvik
