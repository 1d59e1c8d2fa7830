// placeholder until written
namespace quillo::editor {}
