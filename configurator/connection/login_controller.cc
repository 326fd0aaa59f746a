#include "configurator/connection/login_controller.h"

#include "common/connect_errors.h"
#include "platform/firebird/error.h"
#include "platform/firebird/transaction.h"
#include "platform/status/status.h"

namespace tarv::connection {
namespace {

constexpr std::string_view kEmptyFields = "Especifíque un usuario y una contraseña.";
constexpr std::string_view kNoCompanies = "No existen empresas declaradas.";
constexpr std::string_view kInvalidLogin =
    "El usuario ó la contraseña no son válidos, verifiquelos.";

// The users database is only read, in short transactions that hold back no garbage collection of
// the ERP's own database.
fb::TransactionOptions ReadOnly() {
  fb::TransactionOptions options;
  options.read_only = true;
  return options;
}

}  // namespace

LoginController::LoginController(registry::Registry& registry, ConfigQxFile& config_qx,
                                 desktop::MessageBoxes& boxes, CompanyChooser& chooser,
                                 MainWindowPort& main_window, std::string no_connections)
    : registry_(registry),
      config_qx_(config_qx),
      boxes_(boxes),
      chooser_(chooser),
      main_window_(main_window),
      no_connections_(std::move(no_connections)) {}

void LoginController::Create() {
  ObtenerConexiones();
  const Result<std::optional<LastLogin>> last = config_qx_.ReadOrCreate();
  if (!last.ok()) {
    boxes_.Error(last.status().message());
  } else if (*last) {
    initial_user_ = (*last)->usuario;
    Select((*last)->conexion);
  }
}

void LoginController::ObtenerConexiones() {
  connections_ = ConnectionNames(registry_);
  if (connections_.empty()) {
    // A registry file that cannot be read is named with the reason: the list's absence is no news.
    if (const Status readable = registry_.CheckReadable(); !readable.ok()) {
      boxes_.Error(readable.message());
    } else {
      boxes_.Plain(no_connections_);
    }
  }
  selected_ = connections_.empty() ? -1 : 0;
}

void LoginController::Select(int position) {
  if (position >= 0 && position < static_cast<int>(connections_.size())) selected_ = position;
}

LoginController::Outcome LoginController::Aceptar(const Credentials& login) {
  if (login.user.empty() || login.password.empty()) {
    boxes_.Information(kEmptyFields);
    return Outcome::kStay;
  }
  const Outcome connected = Conectar(login);
  if (company_ == nullptr) return connected;

  const Result<std::optional<MicrosipUser>> user =
      IsSysdba(login.user) ? std::optional<MicrosipUser>(MicrosipUser{0, "SYSDBA"})
                           : LookUpUser(login);
  if (!user.ok()) {
    boxes_.Error(user.status().message());
    return Outcome::kStay;
  }
  if (!*user) {
    // The company stays connected until the next attempt, which starts by disconnecting it.
    boxes_.Information("El usuario " + login.user + " no existe en la base de datos Microsip.");
    return Outcome::kStay;
  }
  GrabarConexion(login);
  main_window_.TakeOver(OpenedCompany{std::move(company_), company_name_, company_database_name_,
                                      login.user, (*user)->id, (*user)->name});
  return Outcome::kLoggedIn;
}

LoginController::Outcome LoginController::Conectar(const Credentials& login) {
  // Both databases go first: a company left open by an earlier attempt must never count for this
  // one.
  DisconnectAll();
  // A connection missing from the registry, a value missing from it, a failed query: nothing stays
  // connected, and one message says so.
  const auto refuse = [this] {
    DisconnectAll();
    boxes_.Error(kInvalidLogin);
    return Outcome::kStay;
  };
  if (selected_ < 0) return refuse();
  const std::string& name = connections_[static_cast<std::size_t>(selected_)];
  const Result<MicrosipConnection> users_connection = ReadMicrosipConnection(registry_, name);
  if (!users_connection.ok()) return refuse();
  try {
    users_.Connect(UsersDatabaseParams(*users_connection, login));
  } catch (const fb::Error& failure) {
    boxes_.Error(MensajesErrorConexion(failure, MessageVariant::kDesktop));
    return Outcome::kStayFocusUser;
  }

  const Result<std::string> company = ChooseCompany(login);
  if (!company.ok()) return refuse();
  if (company->empty() || *company == kNoCompany) return Outcome::kStay;

  // The registry is read again for the company, as it may have changed meanwhile.
  const Result<MicrosipConnection> company_connection = ReadMicrosipConnection(registry_, name);
  if (!company_connection.ok()) return refuse();
  const fb::ConnectionParams params = CompanyDatabaseParams(*company_connection, *company, login);
  auto database = std::make_unique<fb::Attachment>();
  try {
    database->Connect(params);
  } catch (const fb::Error& failure) {
    boxes_.Error(MensajesErrorConexion(failure, MessageVariant::kDesktop));
    return Outcome::kStayFocusUser;
  }
  company_ = std::move(database);
  company_name_ = *company;
  company_database_name_ = params.database;
  return Outcome::kStay;
}

Result<std::string> LoginController::ChooseCompany(const Credentials& login) {
  std::vector<std::string> companies;
  bool may_choose = false;
  try {
    fb::Transaction reads(users_, ReadOnly());
    reads.Start();
    companies = CompaniesOf(reads, login.user);
    may_choose = !companies.empty() || MayOpenEveryCompanyOnRecheck(reads, login.user);
    reads.Commit();
  } catch (const fb::Error& failure) {
    return failure.status();
  }
  if (!may_choose) {
    boxes_.Information(kNoCompanies);
    users_.Disconnect();
    return std::string(kNoCompany);
  }
  return chooser_.Choose(companies);
}

Result<std::optional<MicrosipUser>> LoginController::LookUpUser(const Credentials& login) {
  try {
    fb::Transaction reads(users_, ReadOnly());
    reads.Start();
    std::optional<MicrosipUser> user = FindMicrosipUser(reads, login.user);
    reads.Commit();
    return user;
  } catch (const fb::Error& failure) {
    return failure.status();
  }
}

void LoginController::GrabarConexion(const Credentials& login) {
  // The login stands; only the next start's defaults are lost.
  if (const Status written = config_qx_.Write(LastLogin{login.user, selected_}); !written.ok()) {
    boxes_.Error(written.message());
  }
}

void LoginController::DisconnectAll() {
  company_.reset();
  users_.Disconnect();
}

}  // namespace tarv::connection
