// Open CASCADE's progress reports passed on to the tool's progress callback.
#pragma once
#include <string>

#include <Message_ProgressIndicator.hxx>

#include "CadModel.h"

namespace ovra::cad {

class ReadProgress : public Message_ProgressIndicator {
public:
  ReadProgress(const ProgressFn& progress, std::string stage) : m_progress(progress), m_stage(std::move(stage)) {}

  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;

private:
  const ProgressFn& m_progress;
  const std::string m_stage;
};

}  // namespace ovra::cad
