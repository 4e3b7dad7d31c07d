# render script of Maya jobs
