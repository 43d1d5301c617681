/*
 * Registers and looks up the adapters' cell configurators, keyed by each configurator's
 * rowIdentifier. The constructor stores straight into the member map. addConfigurator instead
 * reads the map through configurators(), edits a copy and writes it back through setConfigurators,
 * so a subclass that overrides those accessors sees every later registration. A lookup falls back
 * from the exact identifier to the "" entry.
 */
#include "Classes/DataSource/DataSourceAdapter.hpp"

#include "Kit/Foundation/FatalError.hpp"

#include <utility>

DataSourceAdapter::DataSourceAdapter(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators, const char* source)
    : m_source(source)
    , m_dataSource(std::move(dataSource))
{
    for (const auto& configurator : configurators)
        store(configurator);
}

void DataSourceAdapter::addConfigurator(std::shared_ptr<CellConfiguratorType> configurator)
{
    // A null configurator is fatal before its rowIdentifier would be read.
    requireConfigurator(configurator);
    Configurators updated = configurators();
    const std::string key = configurator->rowIdentifier();
    updated[key] = std::move(configurator);
    setConfigurators(std::move(updated));
}

// The constructor registers directly: a subclass's overrides do not exist yet.
void DataSourceAdapter::store(std::shared_ptr<CellConfiguratorType> configurator)
{
    requireConfigurator(configurator);
    const std::string key = configurator->rowIdentifier();
    m_configurators[key] = std::move(configurator);
}

void DataSourceAdapter::requireConfigurator(const std::shared_ptr<CellConfiguratorType>& configurator) const
{
    if (!configurator)
        kit::fatalError("a null cell configurator cannot be registered", m_source);
}

std::shared_ptr<CellConfiguratorType> DataSourceAdapter::configuratorForRowIdentifier(const std::string& rowIdentifier) const
{
    const Configurators& stored = configurators();
    if (auto exact = stored.find(rowIdentifier); exact != stored.end())
        return exact->second;
    // Example: with entries under "title" and "", a row "photo" gets the "" configurator; without
    // the "" entry it gets null.
    if (auto fallback = stored.find(""); fallback != stored.end())
        return fallback->second;
    return nullptr;
}
