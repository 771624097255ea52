/*
 * Declares the `serve` options on a CLI11 subcommand and returns an action that hands them to the
 * given runner. The parsed values live in one shared block. Both the option bindings and the
 * action point into it, so it outlives this call.
 */
#include "app/serve_command.h"

#include <memory>
#include <string>
#include <utility>

namespace percorso {

CommandAction DefineServe(CLI::App& sub, ServeRunner run) {
  struct Values {
    ServeOptions options;
    // Plain strings receive --line and --train. They are copied into the optional fields only when
    // the option was given.
    std::string linea, treno;
  };
  // CLI11 writes into these fields while parsing, after DefineServe has returned, so the block is
  // kept alive by the shared pointer that the action also holds.
  auto v = std::make_shared<Values>();
  sub.add_option("--dir", v->options.dir, "Directory that holds the two texts")
      ->type_name("DIR")
      ->default_str(".");
  CLI::Option* line = sub.add_option("--line", v->linea, "Line name: the texts are NAME_linea.txt and NAME_NUMBER-.txt")
                          ->type_name("NAME");
  CLI::Option* train = sub.add_option("--train", v->treno, "Train number")->type_name("NUMBER");
  sub.add_option("--port", v->options.port, "Port to listen on (0: any free port)")
      ->type_name("PORT")
      ->default_str("8080");
  sub.add_option("--host", v->options.host,
                 "Address to listen on; other machines can reach the page only if you say so")
      ->type_name("ADDRESS")
      ->default_str("127.0.0.1");
  sub.add_option("--train-model", v->options.train_model,
                 "The JSON train model of the fastest run (default: DIR/NAME_NUMBER.train.json "
                 "when there, else the assumed train)")
      ->type_name("FILE");
  sub.footer(
      "Serves the report page of the pair at http://HOST:PORT/, compiled in memory from\n"
      "the texts (nothing is written), and updates every open page as you save either\n"
      "text. Errors are shown at the top of the page. Ctrl-C stops it. Exit status: 0\n"
      "stopped, 2 bad command line or a refused train model, 3 the port is in use, DIR\n"
      "cannot be watched or the train model cannot be read.\n\n"
      "Example:\n"
      "  percorso serve --dir routes --port 8080");
  return [v, line, train, run = std::move(run)] {
    // count() tells a given option from an absent one. `--line ""` sets linea to an empty name,
    // while leaving --line out keeps it unset so the name is found in the directory.
    if (line->count() > 0) v->options.linea = v->linea;
    if (train->count() > 0) v->options.treno = v->treno;
    return run(v->options);
  };
}

}  // namespace percorso
