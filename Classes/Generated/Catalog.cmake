# The resource catalog R: generated from the resource files by Tools/DuvikCatalogGenerator into the
# build tree (included as "Classes/Generated/R.hpp") and compiled into the application library.
set(DUVIK_CATALOG_DIR ${PROJECT_BINARY_DIR}/generated/Classes/Generated)
file(GLOB DUVIK_CATALOG_INPUTS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/Resources/Storyboards/*.storyboard.json
    ${PROJECT_SOURCE_DIR}/Resources/Images/*)
add_custom_command(
    OUTPUT ${DUVIK_CATALOG_DIR}/R.hpp ${DUVIK_CATALOG_DIR}/R.cpp
    COMMAND DuvikCatalogGenerator ${PROJECT_SOURCE_DIR}/Resources ${DUVIK_CATALOG_DIR}
    DEPENDS DuvikCatalogGenerator ${DUVIK_CATALOG_INPUTS}
    COMMENT "Generating the resource catalog R"
    VERBATIM)
target_sources(DuvikClasses PRIVATE ${DUVIK_CATALOG_DIR}/R.hpp ${DUVIK_CATALOG_DIR}/R.cpp)
target_include_directories(DuvikClasses PUBLIC ${PROJECT_BINARY_DIR}/generated)
